/*
 * Decides whether an alpha program can be turned into text from registers and literals alone, then
 * writes that text. plain_text_for must have accepted a program before write_plain_text runs it,
 * because the writer does not repeat the checks. Both walk the nodes through `next` while the tail
 * is kConcatenate. Register contents are read only in the second walk, so the first can tell that
 * a copy may fail, not that it will.
 */
#include "values/plain_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zqt {
namespace {

using Kind = OperandNode::Kind;
using Tail = OperandNode::Tail;

bool is_plain_count(const CountCode& count) {
  return count.kind == CountCode::Kind::kLiteral || count.kind == CountCode::Kind::kRegister;
}

// Call only with a count that is_plain_count accepts: for kRegister, `value` is the digit that
// selects the number register.
std::int32_t count_of(const Registers& regs, const CountCode& count) {
  return count.kind == CountCode::Kind::kRegister ? regs.num[static_cast<std::size_t>(count.value)]
                                                  : count.value;
}

bool is_number_term(const OperandNode& node) {
  return (node.kind == Kind::kNumRegister || node.kind == Kind::kNumLiteral) && node.tail == Tail::kEnd;
}

// Whether a piece's copy may fail when run: a count in a register may read
// -1, and a literal count may be -1 (digits wrap).
bool may_fail(CodeView code, const OperandNode& node) {
  if (node.tail != Tail::kLeft && node.tail != Tail::kMiddle && node.tail != Tail::kRight) return false;
  bool start = node.tail == Tail::kMiddle;
  CountCode count = copy_count(code, node);
  if (count.kind == CountCode::Kind::kRegister || count.value == -1) return true;
  if (!start) return false;
  CountCode first = copy_start(code, node);
  return first.kind == CountCode::Kind::kRegister || first.value == -1;
}

}  // namespace

bool is_plain_piece(CodeView code, const OperandNode& node) {
  if (node.kind != Kind::kStrRegister && node.kind != Kind::kStrLiteral) return false;
  switch (node.tail) {
    case Tail::kEnd:
    case Tail::kConcatenate:
      return true;
    case Tail::kLeft:
    case Tail::kRight:
      return is_plain_count(copy_count(code, node));
    case Tail::kMiddle:
      return is_plain_count(copy_count(code, node)) && is_plain_count(copy_start(code, node));
    default:
      return false;
  }
}

bool plain_piece_value(const Registers& regs, CodeView code, const OperandNode& node, const char*& at,
                       std::size_t& length) {
  const char* value;
  std::size_t len;
  if (node.kind == Kind::kStrRegister) {
    value = regs.str[node.index].data();
    len = std::strlen(value);
  } else {
    std::string_view text = node_text(code, node);
    value = text.data();
    len = text.size();
  }
  if (node.tail == Tail::kEnd || node.tail == Tail::kConcatenate) {
    at = value;
    length = len;
    return true;
  }
  std::int32_t count = count_of(regs, copy_count(code, node));
  std::int32_t start = node.tail == Tail::kMiddle ? count_of(regs, copy_start(code, node)) : 0;
  // Only -1 is the syntax error; copy_part turns other negative counts into an empty text. Left
  // and right copies have start 0 here, so only their count can fail.
  if (count == -1 || start == -1) return false;
  // For HELLO and a middle copy of 3 from 2, first is 1 and count is min(4, 3), which gives ELL.
  CopyPart part = copy_part(node.tail, count, start, len);
  at = value + part.first;
  length = part.count;
  return true;
}

PlainText plain_text_for(CodeView code, std::uint32_t at, std::uint8_t target) {
  bool direct = true;
  for (std::uint32_t piece = 0;; ++piece) {
    const OperandNode& node = code.nodes[at];
    if (piece > 0 && is_number_term(node)) break;
    if (!is_plain_piece(code, node)) return PlainText::kNo;
    // A later piece reads what the first ones wrote, and a failing last
    // piece must find the register as it was.
    if (piece > 0 && ((node.kind == Kind::kStrRegister && node.index == target) || may_fail(code, node))) {
      // With target 1, "$1 + $2" stays direct, but "$2 + $1" is buffered: writing $2 would destroy
      // the $1 still to be read. The walk goes on because a later piece can still give kNo.
      direct = false;
    }
    if (node.tail != Tail::kConcatenate) break;
    at = node.next;
  }
  return direct ? PlainText::kDirect : PlainText::kBuffered;
}

bool write_plain_text(const Registers& regs, CodeView code, std::uint32_t at, char* to) {
  std::size_t used = 0;
  for (;;) {
    const OperandNode& node = code.nodes[at];
    const char* piece;
    std::size_t length;
    // The longest number, -2147483648, takes 11 characters.
    char digits[12];
    if (node.is_numeric()) {
      std::int32_t number = node.kind == Kind::kNumRegister ? regs.num[node.index] : node.value;
      piece = digits;
      length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    } else if (!plain_piece_value(regs, code, node, piece, length)) {
      return false;
    }
    // Once the register is full, length becomes 0 but the walk continues, so a last copy whose
    // count reads -1 still gives false.
    length = std::min(length, kStrRegMaxLen - used);
    // The first piece may be the register written to.
    std::memmove(to + used, piece, length);
    used += length;
    if (node.tail != Tail::kConcatenate) break;
    at = node.next;
  }
  to[used] = '\0';
  return true;
}

}  // namespace zqt
