#include "diagnostics/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

// The trace of a run of `script`, with Enter for every key a step asks for;
// `steps` counts the keys read.
std::vector<std::string> trace_of(const std::string& script, int* steps = nullptr) {
  Rig rig;
  rig.trace();
  rig.load(script);
  rig.keyboard.type(std::string(40, '\r'));
  rig.run();
  if (steps != nullptr) *steps = rig.keyboard.reads;
  return rig.console.diagnostics;
}

// What the lines did, without the lines themselves.
std::vector<std::string> details(const std::vector<std::string>& trace) {
  std::vector<std::string> kept;
  for (const std::string& line : trace) {
    if (line.find(":   ") != std::string::npos) kept.push_back(line);
  }
  return kept;
}

const char* const kScript =
    "OA(5,10)\n"
    "D#1 = 2\n"
    "C$2 = #1\n"
    "C#3 = \"12X\"\n"
    "D$0 = \"REC\"\n"
    "HA=3\n"
    "RA\n"
    "D$4 = A(3)\n"
    "S.SUB\n"
    "G#1 = 2 .DONE\n"
    "E\n"
    ".SUB\n"
    "Q\n"
    ".DONE\n"
    "E\n";

// Line 1 is a comment in a run from the decoded lines and switches on
// single-stepping in the other: both say the same about every line.
TEST(Trace, DecodedAndSteppedRunsTellTheSame) {
  const std::vector<std::string> expected = {
      "SCRIPT:3:   sets #1 to 2",
      "SCRIPT:4:   sets $2 to \"2\"",
      "SCRIPT:5:   sets #3 to 12, #0 to 2",
      "SCRIPT:6:   sets $0 to \"REC\"",
      "SCRIPT:7:   clears records 3 to 4 of file A ({ZQT-A}.ZQB)",
      "SCRIPT:8:   writes record 3 of file A ({ZQT-A}.ZQB)",
      "SCRIPT:9:   reads record 3 of file A ({ZQT-A}.ZQB)",
      "SCRIPT:9:   sets $4 to \"REC\"",
      "SCRIPT:10:   calls .SUB, line 13",
      "SCRIPT:14:   returns to line 11",
      "SCRIPT:11:   compares 2 with 2: true",
      "SCRIPT:11:   goes to .DONE, line 15",
  };
  int steps = 0;
  EXPECT_EQ(details(trace_of(std::string(": plain\n") + kScript, &steps)), expected);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(details(trace_of(std::string(":STEP+\n") + kScript, &steps)), expected);
  EXPECT_GT(steps, 10);  // every line waited for its Enter
}

TEST(Trace, ReturnNamesTheLabelItGoesBackInto) {
  std::vector<std::string> trace = details(trace_of(".MAIN\nS.SUB\nE\n.SUB\nQ\n"));
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[1], "SCRIPT:5:   returns to line 3 in .MAIN");
}

// A branch not taken and a define that ends the run say nothing more.
TEST(Trace, NothingForWhatDidNotHappen) {
  EXPECT_EQ(details(trace_of("G#1 = 1 .L\nE\n.L\nE\n")),
            std::vector<std::string>{"SCRIPT:1:   compares 0 with 1: false"});
  EXPECT_TRUE(details(trace_of("D#1 = \"A\"\n")).empty());
}

TEST(Trace, ScriptTextIsShownNeverObeyed) {
  for (const std::string& line :
       trace_of("D$1 = \"\x1b]0;PWNED\x07\"\r\nG$1 = \"\x1b[2J\".X\r\nE\r\n.X\x1b[1A\r\nE\r\n"))
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
}

}  // namespace
}  // namespace zqt
