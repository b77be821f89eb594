/*
 * Checks two small text helpers: find_type, which sorts an operand by its first character, and
 * delete_space, which cuts trailing blanks in place.
 */
#include "language/operand.h"

#include <gtest/gtest.h>

#include <string>

namespace zqt {
namespace {

// No leading blank or tab is skipped, so " #1" has no type. A type doesn't promise a valid
// operand: "#x" counts as numeric on its first character alone.
TEST(OperandType, ClassifiesByTheFirstCharacterOnly) {
  struct Case {
    const char* text;
    ValueType type;
  } cases[] = {
      {"\"AB\"", ValueType::kAlpha}, {"$1", ValueType::kAlpha},     {"A", ValueType::kAlpha},
      {"A(4)", ValueType::kAlpha},   {"$", ValueType::kAlpha},      {"Z 5", ValueType::kAlpha},
      {"#1", ValueType::kNumeric},   {"[$1]", ValueType::kNumeric}, {"007", ValueType::kNumeric},
      {"#x", ValueType::kNumeric},   {" #1", ValueType::kNone},     {"a", ValueType::kNone},
      {"-5", ValueType::kNone},      {"(1)", ValueType::kNone},     {"", ValueType::kNone},
      {"\t$1", ValueType::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(find_type(c.text), c.type) << "text: " << c.text;
}

TEST(TrailingBlanks, RemovesOnlyTrailingBlanks) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"AB  ", "AB"}, {"A B", "A B"}, {"   ", ""}, {"", ""}, {"A \r\n", "A \r\n"}, {"A\t ", "A\t"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    delete_space(text.data());
    // delete_space works on the raw buffer and can't change the string's size, so the comparison
    // goes through c_str(), which ends at the first NUL.
    EXPECT_STREQ(text.c_str(), c.out) << "input: '" << c.in << "'";
  }
}

}  // namespace
}  // namespace zqt
