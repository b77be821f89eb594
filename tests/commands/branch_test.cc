/*
 * Checks how the jump, call and return lines (G, S and Q) are parsed and carried out. The first
 * tests call the parsing functions directly; the others load a script into a Rig, put one line in
 * place with set_line() and execute it with run_line(). What counts afterwards is the outcome, the
 * read position line_pos and the return stack, which a call and its return share.
 */
#include "commands/branch.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/commands.h"
#include "fakes/fake_platform.h"
#include "fakes/run_line.h"

namespace zqt {
namespace {

using testing::Rig;

// Quotes do not hide a dot, so "A.B" yields a label starting inside the text. A tab does not end a
// label, whereas a blank does.
TEST(LineLabel, RunsFromTheFirstDotToABlankOrLineEnd) {
  struct Case {
    const char* text;
    const char* label;  // nullptr: none
  } cases[] = {
      {".LOOP\r\n", ".LOOP"},    {".NOPE  retry\r\n", ".NOPE"},
      {"#1 < 10.L1\r\n", ".L1"}, {"\"A.B\" <> \"C\".L\r\n", ".B\""},
      {"#1 = 5\r\n", nullptr},   {".", "."},
      {".A\tB C", ".A\tB"},
  };
  for (const Case& c : cases) {
    auto label = find_line_label(c.text);
    if (c.label == nullptr) {
      EXPECT_FALSE(label.has_value()) << c.text;
    } else {
      ASSERT_TRUE(label.has_value()) << c.text;
      EXPECT_EQ(*label, c.label) << c.text;
    }
  }
}

// G and S are unconditional when the dot follows the letter directly; one blank between them makes
// the line conditional. Q is unconditional when, after optional blanks, the line ends or a ":"
// follows.
TEST(ParseLines, TellTheUnconditionalForms) {
  struct Case {
    const char* line;
    bool conditional;
  } cases[] = {
      {"G.LOOP\r\n", false},
      {"S.SUB\r\n", false},
      {"G .LOOP\r\n", true},
      {"G#1 < 10.L\r\n", true},
      {"Q\r\n", false},
      {"Q", false},
      {"Q:", false},
      {"Q   \r\n", false},
      {"Q: #1 = 2\r\n", false},
      {"Q #2 => #3\r\n", true},
      {"Q\n", false},
  };
  for (const Case& c : cases) {
    bool conditional;
    if (c.line[0] == 'Q') {
      ReturnLine parsed;
      parse_return_line(c.line, parsed);
      conditional = parsed.conditional;
    } else {
      BranchLine parsed;
      parse_branch_line(c.line, parsed);
      conditional = parsed.conditional;
    }
    EXPECT_EQ(conditional, c.conditional) << c.line;
  }
}

TEST(Branch, MessagesNameTheLineOrTheLabel) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"G.NOPE  retry\r\n", "\r\nInvalid Line Label .NOPE  retry not found - aborting"},
      {"S.loop\r\n", "\r\nInvalid Line Label .loop not found - aborting"},
      {"G#1 = 0\r\n", "Invalid Line Label - G#1 = 0\r\n - Aborting\r\n"},
      {"S#1 = 0.NOPE\r\n", "Invalid Subroutine label - S#1 = 0.NOPE\r\n - Aborting"},
      {"G#1 = $1.LOOP\r\n", "Invalid Condition Compare in subroutine - G#1 = $1.LOOP\r\n - Aborting"},
      {"Q#1 = $1\r\n", "Invalid Condition Compare in return from subroutine - Q#1 = $1\r\n - Aborting"},
      {"Q\r\n", "Stack Space Error - aborting"},
      {"Q #1 = 0\r\n", "Stack Space Error - aborting"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.load(".LOOP\r\nE\r\n");
    rig.set_line(c.line);
    Outcome outcome = c.line[0] == 'Q' ? run_line(rig.st) : run_line(rig.st);
    EXPECT_EQ(outcome.kind, Outcome::Kind::kAbort) << c.line;
    EXPECT_EQ(outcome.message, c.message) << c.line;
  }
}

TEST(Branch, FalseConditionsLeaveTheReadPositionAlone) {
  // A false condition ends the work before the label or the stack is looked at: .NOPE does not
  // exist, the S line has no label and the stack is empty, yet the run goes on.
  for (const char* line : {"G#1 = 1.NOPE\r\n", "S#1 = 1\r\n", "Q #1 = 1\r\n", "G .LOOP\r\n"}) {
    Rig rig;
    rig.load(".LOOP\r\nE\r\n");
    rig.st.line_pos = 3;
    rig.set_line(line);
    Outcome outcome = line[0] == 'Q' ? run_line(rig.st) : run_line(rig.st);
    EXPECT_TRUE(outcome.proceeds()) << line;
    EXPECT_EQ(rig.st.line_pos, 3u) << line;
    EXPECT_TRUE(rig.st.return_stack.empty()) << line;
  }
}

TEST(Branch, CallAndReturnGoThroughTheStack) {
  Rig rig;
  rig.load("S.SUB\r\nE\r\n.SUB\r\nQ\r\n");
  rig.st.line_pos = 7;  // the line after "S.SUB"
  rig.set_line("S.SUB\r\n");
  ASSERT_TRUE(run_line(rig.st).proceeds());
  // "S.SUB", "E" and ".SUB" take 7, 3 and 6 bytes with their line ends, so the line after the
  // label starts at 16.
  EXPECT_EQ(rig.st.line_pos, 16u);
  ASSERT_EQ(rig.st.return_stack.size(), 1u);
  rig.set_line("Q\r\n");
  ASSERT_TRUE(run_line(rig.st).proceeds());
  EXPECT_EQ(rig.st.line_pos, 7u);
  EXPECT_TRUE(rig.st.return_stack.empty());
}

TEST(Branch, TheStackHolds499ReturnPoints) {
  Rig rig;
  rig.load(".SUB\r\nE\r\n");
  rig.set_line("S.SUB\r\n");
  for (std::size_t i = 0; i < kReturnStackLimit; ++i) {
    // A call moves the read position to the label, so it is set anew to give every return point
    // its own value.
    rig.st.line_pos = i;
    ASSERT_TRUE(run_line(rig.st).proceeds()) << i;
  }
  const ReturnPoint* storage_before = rig.st.return_stack.data();
  Outcome outcome = run_line(rig.st);
  EXPECT_EQ(outcome.kind, Outcome::Kind::kAbort);
  EXPECT_EQ(outcome.message, "Out of Stack Space - aborting");
  EXPECT_EQ(rig.st.return_stack.size(), kReturnStackLimit);
  EXPECT_EQ(rig.st.return_stack.data(), storage_before);  // reserved once, never moved
  rig.set_line("Q\r\n");
  ASSERT_TRUE(run_line(rig.st).proceeds());
  EXPECT_EQ(rig.st.line_pos, kReturnStackLimit - 1);  // the most recent first
}

TEST(Branch, FindsEveryLabelOfALargeTableAndTheFirstOfDuplicates) {
  std::string script;
  for (int i = 0; i < 40000; ++i) script += ".L" + std::to_string(i) + "\n";
  script += ".L5\nE\n";
  Rig rig;
  rig.load(script);
  // The duplicate .L5 sits at index 40000, so finding index 5 proves that the first one wins.
  // 32767 and 32768 lie on both sides of the signed 16-bit limit.
  for (int i : {0, 5, 32767, 32768, 39999}) {
    std::string line = "G.L" + std::to_string(i) + "\r\n";
    rig.set_line(line);
    ASSERT_TRUE(run_line(rig.st).proceeds()) << line;
    EXPECT_EQ(rig.st.script_byte(rig.st.line_pos - 1), '\n');
    EXPECT_EQ(rig.st.labels[static_cast<std::size_t>(i)].start, rig.st.line_pos) << line;
  }
}

}  // namespace
}  // namespace zqt
