// The rule file of the device simulator (sim:FILE): what the simulated
// device sends when the port opens and when it receives given text.
//
//   # a comment runs to the end of the line
//   greeting send "READY\r"
//   on "ATDT" after 300ms send "CONNECT\r"
//   on "ATDT" after 1300ms send "U12345\r"
//   on "ATH" send "OK\r"
//   on "ATDT" silent 1
//
// "greeting" is sent when the port opens for the first time in a run. An
// "on" rule fires each time the bytes received end with its text; all rules
// with the same text fire together, each after its own delay counted from
// the moment the text arrived (default 0 ms), in the order written. "silent
// N" makes the first N arrivals of that text go unanswered, to try a
// script's time-out. Texts are in double quotes with the escapes \r \n \t
// \\ \" and \xHH.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqt {

struct SimReply {
  std::uint32_t delay_ms = 0;
  std::string text;
};

struct SimRule {
  std::string pattern;
  std::uint32_t silent = 0;  // arrivals that go unanswered first
  std::vector<SimReply> replies;
};

struct SimScript {
  std::string file;  // the rule file, as named
  std::vector<SimReply> greeting;
  std::vector<SimRule> rules;  // one for each distinct text, in first-written order
};

// The longest text a rule may wait for or send, and the longest delay.
inline constexpr std::size_t kSimMaxPattern = 255;
inline constexpr std::size_t kSimMaxText = 4096;
inline constexpr std::uint32_t kSimMaxDelayMs = 3600000;

// Parses a rule file's text. Returns an empty text on success, otherwise
// "line N: what is wrong"; `out` is set only on success.
std::string parse_sim_script(const std::string& text, SimScript& out);

}  // namespace zqt
