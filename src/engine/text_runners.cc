#include "engine/text_runners.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/runner_links.h"
#include "values/plain_text.h"

namespace zqt {
namespace {

// A define into a plain string register. A copy count that reads -1 has its
// message from the general runner, which evaluates the line once more: the
// pieces read nothing that the first attempt changed.
template <bool kDirect>
DecodedLine* run_text_define(Interpreter& st, DecodedLine& line) {
  char* to = st.regs.str[line.fixed<PlainTexts, kTextDefineParts.shape_at>().target].data();
  if constexpr (kDirect) {
    if (!write_plain_text(st.regs, line.code(), line.assign().source, to)) [[unlikely]]
      return run_define_line(st, line);
  } else {
    StrRegister value;
    if (!write_plain_text(st.regs, line.code(), line.assign().source, value.data())) [[unlikely]]
      return run_define_line(st, line);
    std::memcpy(to, value.data(), std::strlen(value.data()) + 1);
  }
  return following(st, line);
}

// The shapes of the most common text lines, each with a runner of its own.

// "D$1 = "TEXT" + #2": the quoted text and the number's digits always fit
// the register (see choose_text_define).
DecodedLine* run_literal_and_number(Interpreter& st, DecodedLine& line) {
  const PlainTexts& texts = line.fixed<PlainTexts, kTextDefineParts.shape_at>();
  const OperandNode& literal = line.code().nodes[line.assign().source];
  char* to = st.regs.str[texts.target].data();
  std::string_view text = node_text(line.code(), literal);
  std::memcpy(to, text.data(), text.size());
  *std::to_chars(to + text.size(), to + kStrRegMaxLen, st.regs.num[texts.source]).ptr = '\0';
  return following(st, line);
}

// "D$2 = $1 L8": a left copy of a register by a count written in the line.
DecodedLine* run_left_copy(Interpreter& st, DecodedLine& line) {
  const PlainTexts& texts = line.fixed<PlainTexts, kTextDefineParts.shape_at>();
  const char* from = st.regs.str[texts.source].data();
  char* to = st.regs.str[texts.target].data();
  std::size_t length = ::strnlen(from, texts.count);
  std::memmove(to, from, length);  // the register may be its own source
  to[length] = '\0';
  return following(st, line);
}

bool holds_pattern_character(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '#' || text[i] == '?' || text[i] == '@') return true;
  }
  return false;
}

// The order of two texts as strcmp gives it on their NUL-terminated copies:
// no NUL lies inside either, so a text that is the beginning of the other
// is the lesser.
int text_order(const char* left, std::size_t left_length, const char* right, std::size_t right_length) {
  int order = std::memcmp(left, right, std::min(left_length, right_length));
  if (order != 0) return order;
  return (left_length > right_length) - (left_length < right_length);
}

// A conditional branch comparing two texts, or matching one against a
// pattern ("=" with "#", "?" or "@" on the right). A trace shows the
// comparison, and a copy count of -1 or a pattern literal that meets no
// digit or letter prints a message: the general runner does those.
DecodedLine* run_text_branch(Interpreter& st, DecodedLine& line) {
  if (st.tracing) [[unlikely]]
    return run_branch_line(st, line);
  const ConditionCode& condition = line.branch().condition;
  const char* left;
  const char* right;
  std::size_t left_length;
  std::size_t right_length;
  if (!plain_piece_value(st.regs, line.code(), line.code().nodes[condition.left], left, left_length) ||
      !plain_piece_value(st.regs, line.code(), line.code().nodes[condition.right], right, right_length))
      [[unlikely]]
    return run_branch_line(st, line);
  if (line.fixed<PlainTexts, kTextBranchParts.shape_at>().check_pattern &&
      holds_pattern_character(right, right_length)) {
    PatternMatch match = match_pattern(left, left_length, right, right_length);
    if (match == PatternMatch::kInvalid) [[unlikely]]
      return run_branch_line(st, line);
    return branch_to<kTextBranchParts.target_at>(st, line, match == PatternMatch::kMatch);
  }
  return branch_to<kTextBranchParts.target_at>(
      st, line,
      order_holds(line.fixed<PlainTexts, kTextBranchParts.shape_at>().truth,
                  text_order(left, left_length, right, right_length)));
}

// A digit count of -1 (digits wrap) is the copy's syntax error; one beyond
// a register's length copies the whole text.
bool left_copy_count(CodeView code, const OperandNode& node, std::uint8_t& count) {
  if (node.tail != OperandNode::Tail::kLeft) return false;
  CountCode copy = copy_count(code, node);
  if (copy.kind != CountCode::Kind::kLiteral || copy.value == -1) return false;
  count = static_cast<std::uint8_t>(std::clamp<std::int32_t>(copy.value, 0, kStrRegMaxLen));
  return true;
}

bool choose_text_define(LineDraft& line) {
  const AssignmentCode& code = line.parts.assign;
  if (!code.split || code.target_type != ValueType::kAlpha || code.source_type != ValueType::kAlpha ||
      !code.target_is_plain_register)
    return false;
  std::uint8_t target = line.code.nodes[code.target].index;
  line.parts.texts = PlainTexts{};
  PlainTexts& texts = line.parts.texts;
  texts.target = target;
  const OperandNode& source = line.code.nodes[code.source];
  if (source.kind == OperandNode::Kind::kStrLiteral && source.tail == OperandNode::Tail::kConcatenate) {
    const OperandNode& number = line.code.nodes[source.next];
    // The longest number has 11 characters; a quoted text is shorter than a line.
    if (number.kind == OperandNode::Kind::kNumRegister && number.tail == OperandNode::Tail::kEnd &&
        node_text(line.code, source).size() + 11 <= kStrRegMaxLen) {
      texts.source = number.index;
      line.run = run_literal_and_number;
      return true;
    }
  }
  if (source.kind == OperandNode::Kind::kStrRegister && left_copy_count(line.code, source, texts.count)) {
    texts.source = source.index;
    line.run = run_left_copy;
    return true;
  }
  switch (plain_text_for(line.code, code.source, target)) {
    case PlainText::kNo:
      texts = PlainTexts{};
      return false;
    case PlainText::kDirect:
      line.run = run_text_define<true>;
      break;
    case PlainText::kBuffered:
      line.run = run_text_define<false>;
      break;
  }
  return true;
}

// A piece alone: a concatenation in a condition is not cut to a register's
// length, so it is left to the general runner.
// "G$1 <> "TEXT".L": a register against a quoted text (with no pattern
// character when the operator is "="), compared in place.
DecodedLine* run_register_text_branch(Interpreter& st, DecodedLine& line) {
  if (st.tracing) [[unlikely]]
    return run_branch_line(st, line);
  const PlainTexts& texts = line.fixed<PlainTexts, kTextBranchParts.shape_at>();
  const OperandNode& literal = line.code().nodes[line.branch().condition.right];
  const char* text = st.regs.str[texts.source].data();
  // The register's bytes up to the quoted text's length, and the one after:
  // its NUL ends the comparison where a quoted byte is never NUL.
  std::string_view quoted = node_text(line.code(), literal);
  int order = std::memcmp(text, quoted.data(), quoted.size());
  if (order == 0) order = text[quoted.size()] != '\0';
  return branch_to<kTextBranchParts.target_at>(st, line, order_holds(texts.truth, order));
}

bool is_single_piece(CodeView code, const OperandNode& node) {
  return is_plain_piece(code, node) && node.tail != OperandNode::Tail::kConcatenate;
}

bool choose_text_branch(LineDraft& line) {
  const ConditionCode& c = line.parts.branch.condition;
  if (!is_plain_branch(line.parts.branch, ValueType::kAlpha)) return false;
  const OperandNode& left = line.code.nodes[c.left];
  const OperandNode& right = line.code.nodes[c.right];
  if (!is_single_piece(line.code, left) || !is_single_piece(line.code, right)) return false;
  // A quoted text on the right holds a pattern or not whatever the values.
  bool check_pattern =
      c.op == CompareOp::kEqual &&
      (right.kind != OperandNode::Kind::kStrLiteral ||
       holds_pattern_character(node_text(line.code, right).data(), node_text(line.code, right).size()));
  line.parts.texts = PlainTexts{};
  line.parts.texts.truth = truth_bits(c.op);
  line.parts.texts.check_pattern = check_pattern;
  line.run = run_text_branch;
  if (!check_pattern && left.kind == OperandNode::Kind::kStrRegister &&
      left.tail == OperandNode::Tail::kEnd && right.kind == OperandNode::Kind::kStrLiteral &&
      right.tail == OperandNode::Tail::kEnd) {
    line.parts.texts.source = left.index;
    line.run = run_register_text_branch;
  }
  return true;
}

}  // namespace

bool choose_text_runner(LineDraft& line) {
  bool chosen = (line.kind == LineKind::kDefine && choose_text_define(line)) ||
                (line.kind == LineKind::kBranch && choose_text_branch(line));
  if (chosen) line.shape = LineShape::kTexts;
  return chosen;
}

}  // namespace zqt
