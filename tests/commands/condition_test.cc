/*
 * Follows a condition through its stages: split_condition() cuts the text into left operand,
 * operator and right operand, compile_condition() turns these into code, and test_condition()
 * decides it. The first tests look at the split, the operator table and the pattern matcher by
 * themselves. The later ones go through decide_line(), which runs all the stages, and check the
 * truth value or the message that ends the run.
 */
#include "commands/condition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

// The caller supplies the text for operands of different kinds, and the whole line replaces the
// %s. This short one makes it plain in the results which message came from that path.
constexpr const char* kMismatch = "mismatch %s";

// Decodes the condition of the line in `rig` and decides it, as a "G" line does.
Outcome decide_line(Rig& rig, bool& truth) {
  // The split starts one character into the line to skip the command letter. The code space is a
  // local of this function because the view passed to test_condition() refers to it and must not
  // outlive it.
  ConditionParts parts;
  split_condition(rig.st.line() + 1, parts);
  CodeSpace space;
  ConditionCode code = compile_condition(parts, space);
  return test_condition(rig.st, code, space.view(), kMismatch, truth);
}

// The operator is a run of operator characters and blanks, trimmed at its end but not inside. A
// minus sign belongs to that run, so "= -1" gives the operator "= -" and the operand "1". The
// right operand stops at the dot and keeps a blank before it: "5 .L1" gives "5 ".
TEST(ConditionSplit, CutsLeftOperatorAndRight) {
  struct Case {
    const char* text;
    const char* left;
    const char* op;
    const char* right;
  } cases[] = {
      {"#1 < 10.LOOP\r\n", "#1", "<", "10"},
      {"#1=5.L1\r\n", "#1", "=", "5"},
      {" #1 = 5 .L1\r\n", "#1", "=", "5 "},
      {"#1   =     5.L1\r\n", "#1", "=", "5"},  // blanks after the operator join its run and are trimmed
      {"#1 = -1.L1\r\n", "#1", "= -", "1"},
      {"$0 = \"Y\".ASK\r\n", "$0", "=", "\"Y\""},
      {"#2 => #3\r\n", "#2", "=>", "#3\r\n"},  // no ".": the right operand keeps the line end
      {"#1\r\n", "#1\r\n", "", ""},            // the left operand runs to the end of the line
      {".LOOP\r\n", ".LOOP\r\n", "", ""},
      {"\"A B\" = $1.L\r\n", "\"A", "", "B\" = $1"},  // a blank ends the left operand
      {"#1 =          .L\r\n", "#1", "=", ""},        // trailing blanks of a long run go first
      {"#1 = = = = = = 5.L\r\n", "#1", "= = = = = =", "5"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    ConditionParts parts;
    split_condition(c.text, parts);
    EXPECT_STREQ(parts.left, c.left) << c.text;
    EXPECT_STREQ(parts.op, c.op) << c.text;
    EXPECT_STREQ(parts.right, c.right) << c.text;
  }
}

// The whole text must be equal to an operator, so a blank inside or after it is refused; this is
// why the split has to trim the run. At least is written "=>", and the reverse ">=" is no
// operator.
TEST(OperatorCodes, AcceptsExactlyTheSixOperators) {
  struct Case {
    const char* text;
    CompareOp op;
  } cases[] = {
      {"<>", CompareOp::kDiffer}, {"=>", CompareOp::kAtLeast}, {"=", CompareOp::kEqual},
      {">", CompareOp::kGreater}, {"<", CompareOp::kLess},     {"<=", CompareOp::kAtMost},
      {">=", CompareOp::kNone},   {"=<", CompareOp::kNone},    {"==", CompareOp::kNone},
      {"< >", CompareOp::kNone},  {"", CompareOp::kNone},      {"= -", CompareOp::kNone},
      {"<> ", CompareOp::kNone},  {"+", CompareOp::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(find_condition(c.text), c.op) << "'" << c.text << "'";
}

// Data may be longer than the pattern: "123" matches "##", while "1" does not, and an empty
// pattern matches whatever is there. Keep kNoMatch and kInvalid apart: the first makes a condition
// false, the second ends the run, as "a5" against "A#" does further down.
TEST(PatternMatching, WorksLeftToRightAndStopsAtTheFirstFailure) {
  struct Case {
    const char* data;
    const char* pattern;
    PatternMatch result;
  } cases[] = {
      {"12", "##", PatternMatch::kMatch},    {"123", "##", PatternMatch::kMatch},
      {"1A", "##", PatternMatch::kNoMatch},  {"1", "##", PatternMatch::kNoMatch},
      {"A5", "A#", PatternMatch::kMatch},    {"A5X", "A#", PatternMatch::kMatch},
      {"A", "A#", PatternMatch::kNoMatch},   {"a5", "A#", PatternMatch::kInvalid},
      {"A", "AB", PatternMatch::kInvalid},   {"Y!", "X#", PatternMatch::kNoMatch},
      {"B7", "?#", PatternMatch::kMatch},    {"77", "?#", PatternMatch::kMatch},
      {"b7", "?#", PatternMatch::kNoMatch},  {"12", "#@", PatternMatch::kNoMatch},
      {"", "@", PatternMatch::kNoMatch},     {"ANY", "", PatternMatch::kMatch},
      {"1-", "#-", PatternMatch::kInvalid},  {"", "#", PatternMatch::kNoMatch},
      {"AB", "AB#", PatternMatch::kNoMatch},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(match_pattern(c.data, std::strlen(c.data), c.pattern, std::strlen(c.pattern)), c.result)
        << c.data << " against " << c.pattern;
  }
}

// Decides the condition of `text` with $1 = AB, $2 = ABC, #1 = -1.
struct Decided {
  bool proceeds;
  bool truth;
  // The message of the outcome, not what the console received.
  std::string printed;
};
// A "G" is put in front because decide_line() skips the first character. $3 is set to the pattern
// text 1#, and $4 stays as a new rig has it, which the cases below take as empty. The message is
// copied out, so the result does not depend on the rig.
Decided decide(const std::string& text) {
  Rig rig;
  std::snprintf(rig.st.regs.str[1].data(), kStrRegSize, "AB");
  std::snprintf(rig.st.regs.str[2].data(), kStrRegSize, "ABC");
  std::snprintf(rig.st.regs.str[3].data(), kStrRegSize, "1#");
  rig.st.regs.num[1] = -1;
  rig.set_line("G" + text);
  bool truth = false;
  Outcome outcome = decide_line(rig, truth);
  return {outcome.proceeds(), truth, outcome.message};
}

// Bytes compare as unsigned: \xe9 is 233 and so above "z" at 122, though as a signed char it would
// be -23. A text that is the start of another is the smaller one, as AB is to ABC. In "12" = $3
// the 1 equals the 1 and the # accepts the 2; with "1#" as data the # meets a character that is no
// digit.
TEST(ConditionDecision, ComparesSignedNumbersAndTextsInByteOrder) {
  struct Case {
    const char* text;
    bool truth;
  } cases[] = {
      {"#1 < 0.L\r\n", true},      {"#1 => 0.L\r\n", false}, {"10 => 10.L\r\n", true},
      {"11 <= 10.L\r\n", false},   {"#1 <> 5\r\n", true},    {"[$2] > 2\r\n", true},
      {"$1 < $2.L\r\n", true},     {"$1 <> $2.L\r\n", true}, {"$1 <= $2.L\r\n", true},
      {"$2 <= $1.L\r\n", false},   {"$4 < $1\r\n", true},    {"$1 = \"AB\"\r\n", true},
      {"$4 = \"\"\r\n", true},     {"$1 = \"\"\r\n", false}, {"\"\xe9\" > \"z\"\r\n", true},
      {"\"1#\" <> $3\r\n", false},                        // "<>" compares a pattern character as text
      {"\"12\" = $3\r\n", true},                          // a register holding "#" is a pattern with "="
      {"\"1#\" = $3\r\n", false},  {".LOOP\r\n", false},  // neither side is an operand
  };
  for (const Case& c : cases) {
    Decided d = decide(c.text);
    EXPECT_TRUE(d.proceeds) << c.text << d.printed;
    EXPECT_EQ(d.truth, c.truth) << c.text;
  }
}

// One operand without a partner is a mismatch, unlike the case above where neither side is an
// operand and the condition is just false. A negative constant fails at its operator "= -". A ":"
// does not end the right operand, so a note after it makes the operand invalid.
TEST(ConditionDecision, EndsTheRunWithTheRightMessage) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"#1 = $1.L\r\n", "mismatch G#1 = $1.L\r\n"},
      {"#1\r\n", "mismatch G#1\r\n"},
      {"#1 >= 10.L\r\n", "Invalid Branch Condition - >= - Aborting"},
      {"#1 = -1.L\r\n", "Invalid Branch Condition - = - - Aborting"},
      {"$1 $2\r\n", "Invalid Branch Condition -  - Aborting"},
      {"12X = 5.L\r\n", "Invalid command - G12X = 5.L\r\n - Aborting\r\n"},
      {"#x = 5.L\r\n", "Invalid command - G#x = 5.L\r\n - Aborting\r\n"},
      {"$1 = $x.L\r\n", "Invalid command - G$1 = $x.L\r\n - Aborting\r\n"},
      {"$1 = \"AB\" : note\r\n", "Invalid command - G$1 = \"AB\" : note\r\n - Aborting\r\n"},
      {"\"a5\" = \"A#\"\r\n", "Invalid branch command - G\"a5\" = \"A#\"\r\n - Aborting\r\n"},
  };
  for (const Case& c : cases) {
    Decided d = decide(c.text);
    EXPECT_FALSE(d.proceeds) << c.text;
    EXPECT_EQ(d.printed, c.message) << c.text;
  }
}

TEST(ConditionDecision, AnEvaluatorThatEndsTheRunStopsTheCondition) {
  Rig rig;
  rig.set_line("G5 = 1 + \"A\".L\r\n");
  bool truth = true;
  Outcome outcome = decide_line(rig, truth);
  // The evaluator's own outcome has to come through unchanged, neither replaced by the mismatch
  // text nor printed on the console.
  EXPECT_EQ(outcome.kind, Outcome::Kind::kFatal);
  EXPECT_EQ(outcome.message, "Cannot add alpha to numeric");
  EXPECT_EQ(rig.console.text, "");
}

}  // namespace
}  // namespace zqt
