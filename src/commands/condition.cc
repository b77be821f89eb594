/*
 * Cuts a comparison out of a line, compiles it and decides it at run time. `split_condition`
 * copies out the three texts, `compile_condition` turns them into operand types, an operator and
 * operand programs, and `test_condition` evaluates those programs and sets `truth`. An unknown
 * operator or unequal types are kept in the decoded form and end the run only when the condition
 * is tested. Numbers compare by value; texts compare byte by byte, except that "=" with a pattern
 * character on the right goes to `match_pattern`.
 */
#include "commands/condition.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/console_out.h"
#include "language/operand.h"
#include "language/run_messages.h"
#include "values/text_value.h"

namespace zqt {
namespace {

bool is_digit_or_letter(char c) { return is_digit(c) || is_letter(c); }

// Why a pattern's literal position ended the run.
std::string pattern_literal_note(const char* data, const char* pattern, std::size_t stop) {
  // `stop` counts from 0 and the message from 1. Even an equal character can end up here: data
  // "A-1" against "A-#" stops at offset 1, and the note says that the literal '-' at position 2
  // met '-'.
  std::string note = std::string("the pattern's literal '") + pattern[stop] + "' at position " +
                     std::to_string(stop + 1) + " met ";
  char have = data[stop];  // the match read every byte up to here
  if (have == '\0') {
    note += "the end of the data";
  } else if (have >= 0x20 && have < 0x7F) {
    note += std::string("'") + have + "'";
  } else {
    char hex[8];
    // Without the cast a negative char would widen to eight hex digits; with it the text is four
    // characters and fits `hex`.
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(have));
    note += hex;
  }
  return note + ", but at a literal the data must hold a digit or an upper-case letter";
}

Outcome invalid_operator(const ConditionCode& code, CodeView view) {
  return Outcome::abort(
      format(messages::kInvalidBranchCondition, static_cast<int>(code.op_length), view.text + code.op_text));
}

Outcome test_numbers(Interpreter& st, const ConditionCode& code, CodeView view, bool& truth) {
  std::int32_t left_hold = 0;
  std::int32_t right_hold = 0;
  EvalFault fault;
  // The hold words give room to values that have no register of their own, so they must live until
  // the comparison is done.
  const std::int32_t* left = eval_numeric(st, view, code.left, left_hold, fault);
  if (left == nullptr && fault) return fatal_outcome(fault);
  const std::int32_t* right = eval_numeric(st, view, code.right, right_hold, fault);
  if (right == nullptr && fault) return fatal_outcome(fault);
  // Both operands are evaluated before the operator is judged, so a fault in either ends the run
  // ahead of an unknown operator such as "+".
  if (code.op == CompareOp::kNone) return invalid_operator(code, view);
  // A number that cannot be read leaves nothing to compare.
  if (left == nullptr || right == nullptr) {
    return Outcome::abort(format(messages::kInvalidCommand, st.line()));
  }
  truth = compare_numbers(code.op, *left, *right);
  if (st.tracing) [[unlikely]]
    st.events->numbers_compared(st, *left, *right, truth);
  return Outcome::next();
}

Outcome test_texts(Interpreter& st, const ConditionCode& code, CodeView view, bool& truth) {
  ResultBlock left_block;
  ResultBlock right_block;
  EvalFault fault;
  const char* left = eval_alpha(st, view, code.left, left_block, fault);
  if (left == nullptr && fault) return fatal_outcome(fault);
  const char* right = eval_alpha(st, view, code.right, right_block, fault);
  if (right == nullptr && fault) return fatal_outcome(fault);
  // Unlike for numbers, the null test comes before the operator test, because `has_pattern` must
  // not be given a null pointer.
  if (left == nullptr || right == nullptr) {
    return Outcome::abort(format(messages::kInvalidCommand, st.line()));
  }
  bool pattern = has_pattern(right);
  if (code.op == CompareOp::kNone) return invalid_operator(code, view);
  // Pattern characters count only for "=" and only on the right: A1 = A# holds by pattern, while
  // A1 <> A# compares the plain bytes and holds too.
  if (code.op == CompareOp::kEqual && pattern) {
    std::size_t stop = 0;
    PatternMatch match = match_pattern(left, std::strlen(left), right, std::strlen(right), &stop);
    if (match == PatternMatch::kInvalid) {
      return Outcome::abort(format(messages::kInvalidBranchCommand, st.line()),
                            pattern_literal_note(left, right, stop));
    }
    truth = match == PatternMatch::kMatch;
    if (st.tracing) [[unlikely]]
      st.events->texts_compared(st, left, right, true, stop, truth);
    return Outcome::next();
  }
  // strcmp orders by unsigned bytes, and a beginning before the longer text.
  int order = std::strcmp(left, right);
  // Only the sign of `order` matters: "AB" against "B" gives a negative order, so "<" tests a
  // negative number against 0 and is true.
  truth = compare_numbers(code.op, order, 0);
  if (st.tracing) [[unlikely]]
    st.events->texts_compared(st, left, right, false, 0, truth);
  return Outcome::next();
}

}  // namespace

CompareOp find_condition(const char* text) {
  static constexpr struct {
    const char* text;
    CompareOp op;
  } kOperators[] = {
      {"<>", CompareOp::kDiffer}, {"=>", CompareOp::kAtLeast}, {"=", CompareOp::kEqual},
      {">", CompareOp::kGreater}, {"<", CompareOp::kLess},     {"<=", CompareOp::kAtMost},
  };
  // Whole texts are compared, so the order of the table has no effect, and ">=", "=<" or "< >"
  // with a blank inside give kNone.
  for (const auto& entry : kOperators) {
    if (std::strcmp(text, entry.text) == 0) return entry.op;
  }
  return CompareOp::kNone;
}

// `#1 <> #2.LOOP` gives left "#1", the operator run "<> " cut to "<>", right "#2" and `right_at`
// 6. A sign directly after the operator joins its run, so `#1=-5` has the operator "=-" and the
// right operand "5".
void split_condition(const char* text, ConditionParts& parts) {
  const char* p = skip_blanks(text);
  const char* begin = p;
  while (*p != '\0' && !is_operator_char(*p)) ++p;
  copy_range(begin, p, parts.left);

  p = skip_blanks(p);
  begin = p;
  while (is_operator_char(*p)) ++p;
  const char* run_end = p;
  while (run_end > begin && run_end[-1] == ' ') --run_end;
  // However long the run, it is kept whole for the message; only the six
  // operator texts have a code.
  copy_range(begin, run_end, parts.op);

  p = skip_blanks(p);
  begin = p;
  while (*p != '\0' && *p != '.') ++p;
  copy_range(begin, p, parts.right);
  // Counted from `text` itself, leading blanks included, so a caller gets the line column by
  // adding the column where `text` starts.
  parts.right_at = static_cast<std::size_t>(begin - text);
}

bool has_pattern(const char* text) { return std::strpbrk(text, "#?@") != nullptr; }

PatternMatch match_pattern(const char* data, std::size_t data_length, const char* pattern,
                           std::size_t pattern_length, std::size_t* stop) {
  std::size_t at = 0;
  // `at` is captured by reference, so each exit reports the position reached; on a match that is
  // the pattern's length, and an empty pattern matches with 0.
  auto stopped = [&](PatternMatch result) {
    if (stop != nullptr) *stop = at;
    return result;
  };
  for (; at < pattern_length; ++at) {
    char want = pattern[at];
    // The NUL is neither digit nor letter, so data that is too short fails: "AB" against "AB#" is
    // no match, but "A" against "AB#" meets a literal and gives kInvalid.
    char have = at < data_length ? data[at] : '\0';  // past its end the data reads as its NUL
    if (want == '#') {
      if (!is_digit(have)) return stopped(PatternMatch::kNoMatch);
    } else if (want == '?') {
      if (!is_digit_or_letter(have)) return stopped(PatternMatch::kNoMatch);
    } else if (want == '@') {
      return stopped(PatternMatch::kNoMatch);
    } else {
      if (!is_digit_or_letter(have)) return stopped(PatternMatch::kInvalid);
      if (have != want) return stopped(PatternMatch::kNoMatch);
    }
  }
  return stopped(PatternMatch::kMatch);
}

ConditionCode compile_condition(const ConditionParts& parts, CodeSpace& space) {
  ConditionCode code;
  code.left_type = find_type(parts.left);
  code.right_type = find_type(parts.right);
  code.op = find_condition(parts.op);
  code.op_length = static_cast<std::uint8_t>(std::strlen(parts.op));
  code.right_column = static_cast<std::uint8_t>(parts.right_at);
  code.right_length = static_cast<std::uint8_t>(std::strlen(parts.right));
  code.op_text = space.store_text(parts.op, code.op_length);
  // With different types the programs stay 0 and must not be evaluated; `test_condition` ends the
  // run on such a condition before it reads them. The operator and the column are already filled
  // in by then.
  if (code.left_type != code.right_type) return code;
  if (code.left_type == ValueType::kNumeric) {
    code.left = space.compile_numeric(parts.left);
    code.right = space.compile_numeric(parts.right);
  } else if (code.left_type == ValueType::kAlpha) {
    code.left = space.compile_alpha(parts.left);
    code.right = space.compile_alpha(parts.right);
  }
  return code;
}

Outcome test_condition(Interpreter& st, const ConditionCode& code, CodeView view, const char* mismatch_format,
                       bool& truth) {
  // Cleared first, so `truth` is false on each path that ends without a comparison.
  truth = false;
  if (code.left_type != code.right_type) return Outcome::abort(format(mismatch_format, st.line()));
  switch (code.left_type) {
    case ValueType::kNumeric:
      return test_numbers(st, code, view, truth);
    case ValueType::kAlpha:
      return test_texts(st, code, view, truth);
    case ValueType::kNone:
      // Neither side is an operand (as in "G .LOOP", a blank before the
      // label): the condition is false and the line does nothing.
      break;
  }
  return Outcome::next();
}

}  // namespace zqt
