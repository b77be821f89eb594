/*
 * Checks what a numeric operand written as text evaluates to, and whether the result points at a
 * register or at the caller's own word. Registers are set on a rig, GetAddrNum evaluates the text,
 * and the tests compare the pointer, exit_now and the console text. A null pointer means no value;
 * it does not by itself end the run.
 */
#include "values/numeric_eval.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

// The result may point at the local hold, so it becomes text before hold goes out of scope.
std::string eval(Rig& rig, const char* text) {
  std::int32_t hold = 0;
  std::int32_t* value = GetAddrNum(rig.st, text, hold);
  return value ? std::to_string(*value) : "<none>";
}

// The right side is worked out first: 10 - 4 - 3 is 10 - (4 - 3) = 9. Brackets give a length: [$1
// + #2] joins "ABC" and "45", giving 5.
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

TEST(NumericEval, MostNegativeDividedByMinusOneStaysMostNegative) {
  Rig rig;
  rig.st.regs.num[1] = INT32_MIN;
  rig.st.regs.num[2] = -1;
  EXPECT_EQ(eval(rig, "#1 / #2"), std::to_string(INT32_MIN));
}

TEST(NumericEval, BareRegisterIsTheRegisterAndAChainIsTheHoldWord) {
  Rig rig;
  std::int32_t hold = 0;
  EXPECT_EQ(GetAddrNum(rig.st, "#3", hold), &rig.st.regs.num[3]);
  EXPECT_EQ(GetAddrNum(rig.st, "#3  ", hold), &rig.st.regs.num[3]);
  EXPECT_EQ(GetAddrNum(rig.st, "#3 + 0", hold), &hold);
}

TEST(NumericEval, AddingOrDividingByTextEndsTheRunAtOnce) {
  for (const char* text : {"#1 + $2", "4 / \"A\""}) {
    Rig rig;
    EXPECT_EQ(eval(rig, text), "<none>");
    EXPECT_TRUE(rig.st.exit_now);
    // rfind from position 0 matches only a prefix, here clear screen and cursor to row 3, column
    // 1.
    EXPECT_EQ(rig.console.text.rfind("\x1b[2J\x1b[3;1HCannot ", 0), 0u) << rig.console.text;
  }
}

TEST(NumericEval, LengthWithoutValueStillEvaluatesTheRestOfTheChain) {
  // Comparing the whole console text also fixes the order: the copy messages come before the
  // division message.
  const std::string copy_messages =
      "Get Value syntax error - AbortingSyntax error in Left copy command -1 - aborting";
  {
    Rig rig;
    EXPECT_EQ(eval(rig, "[$1 LX] / $2"), "<none>");
    EXPECT_TRUE(rig.st.exit_now);
    EXPECT_EQ(rig.console.text, copy_messages + "\x1b[2J\x1b[3;1HCannot divide alpha to numeric");
  }
  {
    Rig rig;
    EXPECT_EQ(eval(rig, "[$1 LX] / 0"), "<none>");  // no value to divide: no division message
    EXPECT_FALSE(rig.st.exit_now);
    EXPECT_EQ(rig.console.text, copy_messages);
  }
}

}  // namespace
}  // namespace zqt
