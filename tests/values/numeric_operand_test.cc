/*
 * Checks numeric operands that are decoded from text and then evaluated, with errors that end the
 * run reported through an EvalFault. The eval helpers turn the resulting pointer into text, while
 * the fault tells a plain missing value from one that must stop the run. Some tests pass the fault
 * on to fatal_outcome, to see that its message and note reach the Outcome.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fakes/fake_platform.h"
#include "language/run_messages.h"
#include "values/operand_from_text.h"

namespace zqt {
namespace {

using testing::eval_numeric_text;
using testing::Rig;

std::string eval(Rig& rig, const char* text, EvalFault& fault) {
  std::int32_t hold = 0;
  std::int32_t* value = eval_numeric_text(rig.st, text, hold, fault);
  return value ? std::to_string(*value) : "<none>";
}

std::string eval(Rig& rig, const char* text) {
  EvalFault fault;
  return eval(rig, text, fault);
}

// Division binds no tighter than addition: 8 / 2 + 2 is 8 / (2 + 2) = 2. Quotients drop the
// fraction toward zero, so -7 / 2 is -3. Sums wrap at 32 bits, and a right side that can't be read
// leaves the left one standing: #1 + x is -7.
TEST(NumericEval, ChainsGroupFromTheRight) {
  Rig rig;
  rig.st.regs.num[1] = -7;
  rig.st.regs.num[2] = 45;
  assign_text(rig.st.regs.str[1], "ABC");
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"10 - 4 - 3", "9"},
      {"10 - 2 + 3", "5"},
      {"20 / 4 / 2", "10"},
      {"8 / 2 + 2", "2"},
      {"2 + 3 - 1", "4"},
      {"#1 / 2", "-3"},
      {"007", "7"},
      {"12 A", "<none>"},
      {"[$1]", "3"},
      {"[$5]", "0"},
      {"[$1 L2] + 1", "3"},
      {"[$1 + #2]", "5"},
      {"#1 - $2", "<none>"},
      {"#1 + x", "-7"},
      {"#x", "<none>"},
      {"#12", "<none>"},
      {"5 / 0", "<none>"},
      {"4294967296 + 3", "3"},
      {"2147483647 + 1", "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(rig, c.text), c.value) << "operand: " << c.text;
}

// The true quotient, 2147483648, doesn't fit in an int32_t, and the bare C++ division would be
// undefined, so this case pins the wrapped result.
TEST(NumericEval, MostNegativeDividedByMinusOneStaysMostNegative) {
  Rig rig;
  rig.st.regs.num[1] = INT32_MIN;
  rig.st.regs.num[2] = -1;
  EXPECT_EQ(eval(rig, "#1 / #2"), std::to_string(INT32_MIN));
}

TEST(NumericEval, BareRegisterIsTheRegisterAndAChainIsTheHoldWord) {
  Rig rig;
  std::int32_t hold = 0;
  EvalFault fault;
  EXPECT_EQ(eval_numeric_text(rig.st, "#3", hold, fault), &rig.st.regs.num[3]);
  EXPECT_EQ(eval_numeric_text(rig.st, "#3  ", hold, fault), &rig.st.regs.num[3]);
  EXPECT_EQ(eval_numeric_text(rig.st, "#3 + 0", hold, fault), &hold);
  // One fault serves all three calls, so this covers them together.
  EXPECT_FALSE(fault);
}

// The evaluator prints nothing of it: the fault carries the message and
// what its note tells about the number the text follows.
TEST(NumericEval, AddingOrDividingByTextIsAFaultThatEndsTheRun) {
  // The note quotes the number directly before the text. In the third case that is [...], not 2,
  // because the chain groups from the right and [$1] + A is evaluated first.
  struct Case {
    const char* text;
    const char* message;
    const char* number;  // as the note quotes it
  } cases[] = {
      {"#1 + $2", messages::kCannotAddAlpha, "the number #1 and"},
      {"4 / \"A\"", messages::kCannotDivideAlpha, "the number 4 and"},
      {"2 + [$1] + A", messages::kCannotAddAlpha, "the number [...] and"},
  };
  for (const Case& c : cases) {
    Rig rig;
    EvalFault fault;
    EXPECT_EQ(eval(rig, c.text, fault), "<none>") << c.text;
    EXPECT_EQ(fault.message, c.message) << c.text;
    EXPECT_EQ(rig.console.text, "") << c.text;
    Outcome outcome = fatal_outcome(fault);
    EXPECT_EQ(outcome.kind, Outcome::Kind::kFatal);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_NE(outcome.note.find(c.number), std::string::npos) << outcome.note;
  }
}

// A malformed length prints its copy messages and gives no value, but the right operand is still
// evaluated, so a text there still raises the fault.
TEST(NumericEval, LengthWithoutValueStillEvaluatesTheRestOfTheChain) {
  const std::string copy_messages =
      "Get Value syntax error - AbortingSyntax error in Left copy command -1 - aborting";
  {
    Rig rig;
    EvalFault fault;
    EXPECT_EQ(eval(rig, "[$1 LX] / $2", fault), "<none>");
    EXPECT_EQ(fault.message, messages::kCannotDivideAlpha);
    EXPECT_EQ(rig.console.text, copy_messages);
  }
  {
    Rig rig;
    EvalFault fault;
    EXPECT_EQ(eval(rig, "[$1 LX] / 0", fault), "<none>");  // no value to divide: no division message
    EXPECT_FALSE(fault);
    EXPECT_EQ(rig.console.text, copy_messages);
  }
}

}  // namespace
}  // namespace zqt
