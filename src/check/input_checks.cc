/*
 * Walks a keystroke script entry by entry and reports the entries that would surprise its writer,
 * and takes a rule file's error message apart. The walk keeps a byte position and a line number
 * that move together, so a finding can name the line its entry began on. It ends at a NUL or
 * Ctrl-Z that stands where an entry would start.
 */
#include "check/input_checks.h"

#include <cstdlib>

namespace zqt {
namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

std::vector<Finding> check_keystrokes(const std::vector<char>& bytes) {
  std::vector<Finding> findings;
  // Gives NUL past the end, so the loops can look ahead and stop without a bounds test of their
  // own.
  auto at = [&bytes](std::size_t pos) { return pos < bytes.size() ? bytes[pos] : '\0'; };
  std::size_t line = 1;  // counted at LF, and at a CR that no LF follows
  auto pass = [&](std::size_t pos) {
    char c = at(pos);
    // CR LF counts once, at its LF; a lone CR or a lone LF counts too.
    if (c == '\n' || (c == '\r' && at(pos + 1) != '\n')) ++line;
  };
  std::size_t pos = 0;
  // Entries are taken as a receive takes them: up to CR or ';', then the
  // comment up to CR, then every CR and LF.
  while (pos < bytes.size() && at(pos) != '\0' && at(pos) != kCtrlZ) {
    std::size_t first_line = line;
    bool ran_over_lf = false;
    bool blank = true;
    for (char c = at(pos); c != '\r' && c != ';' && c != '\0'; c = at(++pos)) {
      if (c == '\n' && !ran_over_lf) {
        ran_over_lf = true;
        findings.push_back(
            {first_line, Severity::kError,
             "this entry runs on over a line end LF: an entry ends only at CR or ';', so lines "
             "that end in LF alone are taken as one entry (save the file with CR LF line ends)"});
      }
      if (c != ' ') blank = false;
      pass(pos);
    }
    // An LF clears blank as well, so an entry gets either this finding or the one above, not both.
    if (blank) {
      findings.push_back(
          {first_line, Severity::kWarning,
           "an empty entry (a comment line or blanks alone): the receive that takes it gets an "
           "empty line"});
    }
    if (at(pos) == ';') {
      while (at(pos) != '\r' && at(pos) != '\0') pass(pos++);
    }
    while (at(pos) == '\r' || at(pos) == '\n') pass(pos++);
  }
  return findings;
}

bool split_rules_error(const std::string& message, std::string& file, std::size_t& line, std::string& text) {
  std::size_t mark = message.find(": line ");
  if (mark == std::string::npos) return false;
  // 7 is the length of ": line ", so number points at the first digit.
  const char* number = message.c_str() + mark + 7;
  char* end = nullptr;
  unsigned long value = std::strtoul(number, &end, 10);
  if (end == number || end[0] != ':' || end[1] != ' ') return false;
  file = message.substr(0, mark);
  line = static_cast<std::size_t>(value);
  text = end + 2;
  return true;
}

}  // namespace zqt
