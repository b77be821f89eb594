// Comparison conditions: left operand, operator, right operand. The
// conditional forms of "G", "S" and "Q" cut their condition out of the line
// with split_condition, decode it with compile_condition and decide it with
// test_condition.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/interpreter.h"
#include "core/outcome.h"
#include "core/registers.h"
#include "language/operand.h"
#include "values/operand_code.h"

namespace zqt {

// The operator characters: "=", "+", "-", ">", "<" and the blank.
inline bool is_operator_char(char c) {
  return c == '=' || c == '+' || c == '-' || c == '>' || c == '<' || c == ' ';
}

// Operator codes; the numbers are the operator's code in the language.
enum class CompareOp : std::uint8_t {
  kNone = 0,     // no operator
  kDiffer = 1,   // "<>"
  kAtLeast = 2,  // "=>"
  kEqual = 3,    // "=" (a pattern match when the right value holds "#", "?" or "@")
  kGreater = 4,  // ">"
  kLess = 5,     // "<"
  kAtMost = 6,   // "<="
};

// Whether `l op r` holds for two numbers; no operator never holds.
constexpr bool compare_numbers(CompareOp op, std::int32_t l, std::int32_t r) {
  switch (op) {
    case CompareOp::kDiffer:
      return l != r;
    case CompareOp::kAtLeast:
      return l >= r;
    case CompareOp::kEqual:
      return l == r;
    case CompareOp::kGreater:
      return l > r;
    case CompareOp::kLess:
      return l < r;
    case CompareOp::kAtMost:
      return l <= r;
    case CompareOp::kNone:
      break;
  }
  return false;
}

// The operator code of an operator text, compared exactly.
CompareOp find_condition(const char* text);

// A condition cut out of a command line. The operator keeps its whole run
// (trailing blanks removed) so that a message can show it; the buffers are
// sized so that no line can overflow them.
struct ConditionParts {
  char left[kStrRegSize];
  char op[kInstrSize];
  char right[kStrRegSize];
  // Where the right operand starts: its offset in the text that was cut
  // (parse_branch_line and parse_return_line make it its column in the line).
  std::size_t right_at = 0;
};

// Cuts `text` (the line after its command letter) into its three parts:
// after leading blanks, the left operand runs to the first operator
// character or the end of the text; the operator is the run of operator
// characters that follows (blanks included, trailing blanks removed); the
// right operand runs to the first "." or the end of the text and keeps its
// trailing blanks and line end. Depends on nothing but the bytes of `text`.
void split_condition(const char* text, ConditionParts& parts);

// Outcome of matching a data text against a pattern.
enum class PatternMatch { kNoMatch, kMatch, kInvalid };

// Matches `data` against `pattern` from the left: "#" takes a digit, "?" a
// digit or upper-case letter, "@" never matches, any other character itself,
// where the data must hold a digit or an upper-case letter (else kInvalid).
// Stops at the first position that fails (its 0-based offset goes to `stop`
// when given); data beyond the pattern's length is not looked at. Neither
// text holds a NUL.
PatternMatch match_pattern(const char* data, std::size_t data_length, const char* pattern,
                           std::size_t pattern_length, std::size_t* stop = nullptr);

// Whether a text holds a pattern character ("#", "?" or "@").
bool has_pattern(const char* text);

// A split condition decoded: its operands' types and programs, its operator.
struct ConditionCode {
  ValueType left_type = ValueType::kNone;
  ValueType right_type = ValueType::kNone;
  CompareOp op = CompareOp::kNone;
  std::uint32_t left = 0;  // programs in the line's code space
  std::uint32_t right = 0;
  std::uint32_t op_text = 0;  // the operator run, for its message, in the text store
  std::uint8_t op_length = 0;
  // The right operand's column in the line and its length, its line end
  // included: a line that is decoded fits the command buffer.
  std::uint8_t right_column = 0;
  std::uint8_t right_length = 0;
  // The column of a '.' inside a quoted text, where the right operand ended
  // and the label started; 0: none (set by the line's decoder).
  std::uint8_t label_in_quotes = 0;
};
ConditionCode compile_condition(const ConditionParts& parts, CodeSpace& space);

// Decides a decoded condition. `mismatch_format` is the caller's message for
// operands of different types (its %s is the command line). Returns
// Outcome::next() with `truth` set, or the outcome that ends the run.
// A left operand that runs to the end of the line leaves no operator and no
// right operand: `G#1` then ends the run with the mismatch message, and a
// line with no operand at all (`G .LOOP`) is false and does nothing.
Outcome test_condition(Interpreter& st, const ConditionCode& code, CodeView view, const char* mismatch_format,
                       bool& truth);

}  // namespace zqt
