/*
 * Covers the lines that assign (D) and the lines that convert between text and number (C).
 * split_assignment() and number_from_text() are tested directly; the rest sets registers in a Rig,
 * runs one line with run_line() and reads the registers back. Number register #0 takes the status
 * of a conversion, so it appears both as an operand and as a result.
 */
#include "commands/define_convert.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/commands.h"
#include "fakes/fake_platform.h"
#include "fakes/run_line.h"

namespace zqt {
namespace {

using testing::Rig;

// The first "=" divides the line, and later ones stay in the source. Blanks around that "=" are
// dropped, but one before the target is kept and makes the target invalid later on. The source
// ends at the line end or at a ":", even inside quotes, so "a:b" is cut to "a with its opening
// quote.
TEST(SplitAssignment, CutsTargetAndSource) {
  struct Case {
    const char* line;
    bool ok;
    const char* target;
    const char* source;
  } cases[] = {
      {"D#1 = #2 + 5\r\n", true, "#1", "#2 + 5"},
      {"DA(2) = $0\r\n", true, "A(2)", "$0"},
      {"D $1 = $2\r\n", true, " $1", "$2"},  // a blank after the letter stays
      {"D$1=\"A=B\":note\r\n", true, "$1", "\"A=B\""},
      {"D#1 =\r\n", true, "#1", ""},  // a line end is something after the "="
      {"D#1 =  ", false, "", ""},     // nothing at all after the "=" and its blanks
      {"D#1 #2\r\n", false, "", ""},  // no "="
      {"D$1 = \"a:b\"\r\n", true, "$1", "\"a"},
  };
  for (const Case& c : cases) {
    AssignmentLine parsed;
    ASSERT_EQ(split_assignment(c.line, parsed), c.ok) << c.line;
    // The parts are not compared after a refused split.
    if (!c.ok) continue;
    EXPECT_STREQ(parsed.target, c.target) << c.line;
    EXPECT_STREQ(parsed.source, c.source) << c.line;
  }
}

// The first seven characters count. Other characters before the first digit are skipped, and one
// after a digit stops the number, so 12A45 gives 12. The status adds 1 for a text longer than
// seven and 2 for a character among the seven that is no digit. A1234567 has both: the A uses up
// one place, leaving 123456 and status 3. A minus sign is such a character, so -5 becomes 5.
TEST(NumberFromText, ReadsAtMostSevenDigitsAndReportsStatus) {
  struct Case {
    const char* text;
    std::int32_t value;
    std::int32_t status;
  } cases[] = {
      {"1234", 1234, 0},
      {"12345678", 1234567, 1},
      {"12A45", 12, 2},
      {" 42", 42, 2},
      {"-5", 5, 2},
      {"ABC", 0, 2},
      {"ABCDEFGHIJ", 0, 3},
      {"", 0, 0},
      {"9999999", 9999999, 0},
      {"1234567X", 1234567, 1},
      {"A1234567", 123456, 3},
      {"\x1a", 0, 2},
  };
  for (const Case& c : cases) {
    TextNumber n = number_from_text(c.text);
    EXPECT_EQ(n.value, c.value) << c.text;
    EXPECT_EQ(n.status, c.status) << c.text;
  }
}

// A target that evaluates to a copy is no error: the line runs and the register stays as it was.
// $1R5 asks for more characters than XY has and yields the register itself, so it can be stored
// into; with an empty $1 it yields a copy. $1 = $1 has source and target in the same storage and
// must still leave XY.
TEST(Define, StoresIntoRegistersOnlyThroughTheirOwnStorage) {
  struct Case {
    const char* start;  // $1 before
    const char* line;
    const char* after;  // $1 after
  } cases[] = {
      {"", "D$1 = \"ABC\"\r\n", "ABC"},  // an empty plain register takes the value
      {"XY", "D$1 = \"ABC\"\r\n", "ABC"},
      {"XY", "D$1 = $1\r\n", "XY"},
      {"XY", "D$1R5 = \"ABC\"\r\n", "ABC"},  // a right copy that is the register itself
      {"", "D$1R5 = \"ABC\"\r\n", ""},
      {"XYZ", "D$1L2 = \"ABC\"\r\n", "XYZ"},  // a copy keeps nothing
      {"XY", "D$1 + \"Q\" = \"ABC\"\r\n", "XY"},
      {"XY", "D\"LIT\" = \"ABC\"\r\n", "XY"},
  };
  for (const Case& c : cases) {
    Rig rig;
    std::snprintf(rig.st.regs.str[1].data(), kStrRegSize, "%s", c.start);
    rig.set_line(c.line);
    EXPECT_TRUE(run_line(rig.st).proceeds()) << c.line;
    EXPECT_STREQ(rig.st.regs.str[1].data(), c.after) << c.line;
  }
}

TEST(Define, CutsALongValueToTheRegister) {
  Rig rig;
  // The sum has 400 characters and a register holds 255, so all 200 B and the first 55 C remain.
  // Different letters show which part was cut.
  std::snprintf(rig.st.regs.str[2].data(), kStrRegSize, "%s", std::string(200, 'B').c_str());
  std::snprintf(rig.st.regs.str[3].data(), kStrRegSize, "%s", std::string(200, 'C').c_str());
  rig.set_line("D$1 = $2 + $3\r\n");
  ASSERT_TRUE(run_line(rig.st).proceeds());
  EXPECT_EQ(std::string(rig.st.regs.str[1].data()), std::string(200, 'B') + std::string(55, 'C'));
  EXPECT_EQ(rig.st.regs.str[2][0], 'B');  // the register after it is untouched
}

// The status is cleared before the source is evaluated. #0 starts at 7, yet "C$1 = #0" stores 0
// and "#0 + 5" stores 5, not 12. A target that is a copy still clears the status, while " #1" with
// its blank is no target and leaves the 7.
TEST(Convert, StoresTextOnlyIntoARegisterAndAlwaysClearsTheStatus) {
  struct Case {
    const char* line;
    const char* after;  // $1 after; it starts as XY
    std::int32_t status;
  } cases[] = {
      {"C$1 = #4\r\n", "-123", 0},  {"C$1 = #0\r\n", "0", 0},
      {"C$1 = #0 + 5\r\n", "5", 0}, {"C$1R9 = #4\r\n", "-123", 0},  // the right copy is the register itself
      {"C$1L1 = #4\r\n", "XY", 0},  {"C #1 = $1\r\n", "XY", 7},     // no target: nothing, not even the status
  };
  for (const Case& c : cases) {
    Rig rig;
    std::snprintf(rig.st.regs.str[1].data(), kStrRegSize, "XY");
    rig.st.regs.num[4] = -123;
    rig.st.regs.num[0] = 7;
    rig.set_line(c.line);
    EXPECT_TRUE(run_line(rig.st).proceeds()) << c.line;
    EXPECT_STREQ(rig.st.regs.str[1].data(), c.after) << c.line;
    EXPECT_EQ(rig.st.regs.num[0], c.status) << c.line;
  }
}

TEST(Convert, TextToNumberIntoTheStatusRegisterKeepsTheNumber) {
  Rig rig;
  std::snprintf(rig.st.regs.str[0].data(), kStrRegSize, "12A45");
  rig.set_line("C#0 = $0\r\n");
  ASSERT_TRUE(run_line(rig.st).proceeds());
  // #0 is target and status register at once. The text gives the number 12 and the status 2, so
  // the number has to be written last.
  EXPECT_EQ(rig.st.regs.num[0], 12);
}

// A failed split reports "Syntax error Define" for C lines too. "D#1 =" with a line end passes the
// split with an empty source and fails one step later, hence the other message. The line is quoted
// with its own line end, which is why \r\n stands in the middle of the texts.
TEST(DefineConvert, MessagesNameTheLine) {
  struct Case {
    Outcome (*command)(Interpreter&);
    const char* line;
    const char* message;
  } cases[] = {
      {run_line, "D#1 #2\r\n", "Syntax error Define - D#1 #2\r\n - Aborting"},
      {run_line, "C#1 = ", "Syntax error Define - C#1 =  - Aborting"},
      {run_line, "D#1 =\r\n", "Invalid Define Move/Copy - D#1 =\r\n - Aborting"},
      {run_line, "D $1 = $2\r\n", "Invalid Define Move/Copy - D $1 = $2\r\n - Aborting"},
      {run_line, "D#1 = 5X\r\n", "\r\n\r\nInvalid Define - D#1 = 5X\r\n - Aborting\r\n"},
      {run_line, "D$1 = $x\r\n", "\r\n\r\nInvalid Define - D$1 = $x\r\n - Aborting\r\n"},
      {run_line, "C#1 = #2\r\n", "Invalid Convert - C#1 = #2\r\n - Aborting"},
      {run_line, "Cx = y\r\n", "Invalid Convert - Cx = y\r\n - Aborting"},
      {run_line, "C#1 =\r\n", "\r\n\r\nInvalid convert variable  - C#1 =\r\n - Aborting\r\n"},
      {run_line, "C$1 = 5X\r\n", "\r\n\r\nInvalid convert variable  - C$1 = 5X\r\n - Aborting\r\n"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.set_line(c.line);
    Outcome outcome = c.command(rig.st);
    EXPECT_EQ(outcome.kind, Outcome::Kind::kAbort) << c.line;
    EXPECT_EQ(outcome.message, c.message) << c.line;
  }
}

// Adding text to a number is fatal in the evaluator, and Define must hand that outcome on without
// putting its own "Invalid Define" text in its place.
TEST(Define, AnEvaluatorThatEndsTheRunLeavesNoMessageOfItsOwn) {
  Rig rig;
  rig.set_line("D#1 = #2 + $1\r\n");
  Outcome outcome = run_line(rig.st);
  EXPECT_EQ(outcome.kind, Outcome::Kind::kFatal);
  EXPECT_EQ(outcome.message, "Cannot add alpha to numeric");
  EXPECT_EQ(rig.console.text, "");
}

}  // namespace
}  // namespace zqt
