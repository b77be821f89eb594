#include "engine/text_runners.h"

#include <algorithm>
#include <cstring>

#include "engine/runner_links.h"
#include "values/text_value.h"

namespace zqt {
namespace {

// A define into a plain string register by the plain way of the text
// evaluator: in place when the value cannot read the register after
// writing into it nor fail half way, else through a copy. A copy count
// that reads -1 has its message from the general runner, which evaluates
// the line once more: the pieces read nothing that the first attempt
// changed.
template <bool kInPlace>
DecodedLine* run_text_define(Interpreter& st, DecodedLine& line) {
  char* to = st.regs.str[line.fixed<PlainTexts, kTextDefineParts.shape_at>().target].data();
  std::size_t length;
  EvalFault fault;  // none: the plain way ends no run
  if constexpr (kInPlace) {
    if (!concatenate<true>(st, line.code(), line.assign().source, to, kStrRegMaxLen, length, fault))
        [[unlikely]]
      return run_define_line(st, line);
  } else {
    StrRegister value;
    if (!concatenate<true>(st, line.code(), line.assign().source, value.data(), kStrRegMaxLen, length, fault))
        [[unlikely]]
      return run_define_line(st, line);
    std::memcpy(to, value.data(), length + 1);
  }
  return following(st, line);
}

bool holds_pattern_character(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '#' || text[i] == '?' || text[i] == '@') return true;
  }
  return false;
}

// A bare register in a condition is taken where it lies, up to its NUL: a
// comparison needs no more of it than the other side's length and one byte
// (its length is counted only for a pattern match).
constexpr std::size_t kUpToNul = ~std::size_t{0};

[[gnu::always_inline]] inline bool condition_operand(Interpreter& st, CodeView code, const OperandNode& node,
                                                     TextSpan& value) {
  if (node.kind == OperandNode::Kind::kStrRegister && node.tail == OperandNode::Tail::kEnd) {
    value = {st.regs.str[node.index].data(), kUpToNul};
    return true;
  }
  return piece_value<true>(st, code, node, value);
}

TextSpan counted(TextSpan value) {
  if (value.length == kUpToNul) value.length = std::strlen(value.at);
  return value;
}

// The order of a register's text, up to its NUL, and a text of known length
// that holds no NUL: a register's storage holds more bytes than any such
// text, and where the register's text ends its NUL differs from the other.
int order_against_register(const char* reg, TextSpan other) {
  int order = std::memcmp(reg, other.at, other.length);
  if (order != 0) return order;
  return reg[other.length] != '\0';
}

// The order of two texts as strcmp gives it on their NUL-terminated copies:
// no NUL lies inside either, so a text that is the beginning of the other
// is the lesser.
int text_order(TextSpan left, TextSpan right) {
  if (left.length == kUpToNul && right.length == kUpToNul) return std::strcmp(left.at, right.at);
  if (left.length == kUpToNul) return order_against_register(left.at, right);
  if (right.length == kUpToNul) return -order_against_register(right.at, left);
  int order = std::memcmp(left.at, right.at, std::min(left.length, right.length));
  if (order != 0) return order;
  return (left.length > right.length) - (left.length < right.length);
}

// Whether two texts of `count` bytes are the same. A test of equality is
// the common text branch and its texts are a few bytes long: up to 16 are
// compared with no call, as two words that may overlap.
template <typename Word>
[[gnu::always_inline]] inline bool same_two_words(const char* a, const char* b, std::size_t count) {
  Word a_head, a_tail, b_head, b_tail;
  std::memcpy(&a_head, a, sizeof a_head);
  std::memcpy(&b_head, b, sizeof b_head);
  std::memcpy(&a_tail, a + count - sizeof a_tail, sizeof a_tail);
  std::memcpy(&b_tail, b + count - sizeof b_tail, sizeof b_tail);
  return ((a_head ^ b_head) | (a_tail ^ b_tail)) == 0;
}

[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t count) {
  if (count > 16) return std::memcmp(a, b, count) == 0;
  if (count >= 8) return same_two_words<std::uint64_t>(a, b, count);
  if (count >= 4) return same_two_words<std::uint32_t>(a, b, count);
  if (count == 0) return true;
  return a[0] == b[0] && a[count / 2] == b[count / 2] && a[count - 1] == b[count - 1];
}

// Whether a register's text, up to its NUL, is a text of known length that
// holds no NUL: the register's storage holds more bytes than any such text.
bool register_is(const char* reg, TextSpan other) {
  return same_bytes(reg, other.at, other.length) && reg[other.length] == '\0';
}

// Whether two texts are the same, as text_order() == 0 tells.
bool same_text(TextSpan left, TextSpan right) {
  if (left.length == kUpToNul && right.length == kUpToNul) return std::strcmp(left.at, right.at) == 0;
  if (left.length == kUpToNul) return register_is(left.at, right);
  if (right.length == kUpToNul) return register_is(right.at, left);
  return left.length == right.length && same_bytes(left.at, right.at, left.length);
}

// A conditional branch comparing two texts, or matching one against a
// pattern ("=" with "#", "?" or "@" on the right). A copy count of -1 or a
// pattern literal that meets no digit or letter prints a message: the
// general runner does those, and a traced run, which shows the comparison,
// gets the general runner only (see choose_runner).
DecodedLine* run_text_branch(Interpreter& st, DecodedLine& line) {
  const ConditionCode& condition = line.branch().condition;
  const PlainTexts& texts = line.fixed<PlainTexts, kTextBranchParts.shape_at>();
  TextSpan left;
  TextSpan right;
  if (!condition_operand(st, line.code(), line.code().nodes[condition.left], left) ||
      !condition_operand(st, line.code(), line.code().nodes[condition.right], right)) [[unlikely]]
    return run_branch_line(st, line);
  if (texts.check_pattern) {
    right = counted(right);
    if (holds_pattern_character(right.at, right.length)) {
      left = counted(left);
      PatternMatch match = match_pattern(left.at, left.length, right.at, right.length);
      if (match == PatternMatch::kInvalid) [[unlikely]]
        return run_branch_line(st, line);
      return branch_to<kTextBranchParts.target_at>(st, line, match == PatternMatch::kMatch);
    }
  }
  // "=" and "<>" ask only whether the texts are the same.
  if (texts.truth == kEqualBits || texts.truth == kDifferBits)
    return branch_to<kTextBranchParts.target_at>(st, line,
                                                 same_text(left, right) == (texts.truth == kEqualBits));
  return branch_to<kTextBranchParts.target_at>(st, line, order_holds(texts.truth, text_order(left, right)));
}

bool choose_text_define(LineDraft& line) {
  const AssignmentCode& code = line.parts.assign;
  if (!code.split || code.target_type != ValueType::kAlpha || code.source_type != ValueType::kAlpha ||
      !code.target_is_plain_register || !is_plain_text(line.code, code.source))
    return false;
  line.parts.texts = PlainTexts{};
  line.parts.texts.target = line.code.nodes[code.target].index;
  line.run = writes_in_place(line.code, code.source, line.parts.texts.target) ? run_text_define<true>
                                                                              : run_text_define<false>;
  return true;
}

// A piece alone: a concatenation in a condition is not cut to a register's
// length, so it is left to the general runner.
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
