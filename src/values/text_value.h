// Text values: the one evaluation of an alpha operand program. A text is a
// concatenation of pieces ("$1 + "AB" + A(2) L3 + #1"): a piece is a string
// register, a quoted text or a record field, with a copy (left, middle,
// right) or nothing after it, and a number may come last, written in
// decimal. piece_value takes one piece's value where it lies; concatenate
// joins the pieces into a buffer, piece by piece, as Lua's concatenation
// does, cut to the buffer's room.
//
// Both run in one of two ways, chosen when a line is decoded:
//   - the general way evaluates any program, in the order its text names
//     things, with the messages a malformed piece prints where evaluation
//     reaches it;
//   - the plain way evaluates a program that is_plain_text accepted: it
//     reads nothing but registers and the line's quoted texts, so it prints
//     nothing and touches no file. The only way it can fail is a copy count
//     that reads -1 (the copy's syntax error); it then gives false and
//     prints nothing: the line runs again the general way, which tells it.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/interpreter.h"
#include "values/eval_fault.h"
#include "values/operand_code.h"

namespace zqt {

// A text where it lies (a register's storage, the line's text store, a
// record buffer): `length` bytes, no NUL among them and
// none needed after them.
struct TextSpan {
  const char* at;
  std::size_t length;
};

// The length of a register's text, with no call: its storage (256 bytes, a
// NUL among them) is read 16 bytes at a time, which never leaves it.
[[gnu::always_inline]] inline std::size_t register_length(const StrRegister& reg) {
#if defined(__SSE2__)
  static_assert(kStrRegSize % 16 == 0);
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t at = 0; at < kStrRegSize; at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reg.data() + at));
    auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
    if (nul != 0) return at + static_cast<std::size_t>(__builtin_ctz(nul));
  }
  return kStrRegSize;  // no NUL: never so
#else
  return std::strlen(reg.data());
#endif
}

// The out-of-line parts of the general way, each printing what it must:
// a record field's value (false for an unclosed record number and every
// other node that is no piece), a malformed count (-1, the failure value), a
// malformed copy suffix, and the copy's syntax error.
bool field_value(Interpreter& st, CodeView code, const OperandNode& node, TextSpan& value);
std::int32_t malformed_count(Interpreter& st, const CountCode& count);
bool malformed_suffix(Interpreter& st, const OperandNode& node);
bool copy_failed(Interpreter& st, OperandNode::Tail tail);

template <bool kPlain>
inline std::int32_t count_of(Interpreter& st, const CountCode& count) {
  if (count.kind == CountCode::Kind::kRegister) return st.regs.num[static_cast<std::size_t>(count.value)];
  if (kPlain || count.kind == CountCode::Kind::kLiteral) return count.value;
  return malformed_count(st, count);
}

// Cuts `value` to what the node's copy keeps. The count is read first, a
// middle copy's start only when the count is not -1.
template <bool kPlain>
[[gnu::always_inline]] inline bool copy_of(Interpreter& st, CodeView code, const OperandNode& node,
                                           TextSpan& value) {
  std::int32_t count = count_of<kPlain>(st, copy_count(code, node));
  std::int32_t start = 0;
  if (count != -1 && node.tail == OperandNode::Tail::kMiddle)
    start = count_of<kPlain>(st, copy_start(code, node));
  if (count == -1 || start == -1) [[unlikely]] {
    if constexpr (kPlain) {
      return false;
    } else {
      return copy_failed(st, node.tail);
    }
  }
  CopyPart part = copy_part(node.tail, count, start, value.length);
  value = {value.at + part.first, part.count};
  return true;
}

// The value of the piece `node` (its "+" and what follows left aside), in
// place. False when it has none.
template <bool kPlain>
[[gnu::always_inline]] inline bool piece_value(Interpreter& st, CodeView code, const OperandNode& node,
                                               TextSpan& value) {
  using Kind = OperandNode::Kind;
  using Tail = OperandNode::Tail;
  if (node.kind == Kind::kStrRegister) {
    const StrRegister& text = st.regs.str[node.index];
    value = {text.data(), register_length(text)};
  } else if (kPlain || node.kind == Kind::kStrLiteral) {
    std::string_view text = node_text(code, node);
    value = {text.data(), text.size()};
  } else if constexpr (kPlain) {
    return false;
  } else if (!field_value(st, code, node, value)) {
    return false;
  }
  if (node.tail == Tail::kEnd || node.tail == Tail::kConcatenate) return true;
  if (node.tail == Tail::kLeft || node.tail == Tail::kMiddle || node.tail == Tail::kRight)
    return copy_of<kPlain>(st, code, node, value);
  if constexpr (kPlain) {
    return false;
  } else {
    return malformed_suffix(st, node);
  }
}

// The longest number "%d" writes: "-2147483648".
inline constexpr std::size_t kNumberDigitsMax = 11;

// Writes a number after a "+" at `to` as "%d" writes it (room for
// kNumberDigitsMax characters); returns its end, or nullptr when it has no
// value (`fault` then tells whether the run must end).
template <bool kPlain>
[[gnu::always_inline]] inline char* write_number(Interpreter& st, CodeView code, std::uint32_t at, char* to,
                                                 EvalFault& fault) {
  std::int32_t number;
  if constexpr (kPlain) {
    const OperandNode& node = code.nodes[at];
    number = node.kind == OperandNode::Kind::kNumRegister ? st.regs.num[node.index] : node.value;
  } else {
    std::int32_t hold = 0;
    const std::int32_t* evaluated = eval_numeric(st, code, at, hold, fault);
    if (evaluated == nullptr) return nullptr;
    number = *evaluated;
  }
  return std::to_chars(to, to + kNumberDigitsMax, number).ptr;
}

// Copies `count` bytes, at least sizeof(Word) and at most twice as many,
// as two words that may overlap, both read before either is written.
template <typename Word>
[[gnu::always_inline]] inline void move_two_words(char* to, const char* from, std::size_t count) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
}

// Copies `count` bytes to `to` from `from`, which may overlap it. Pieces are
// a few bytes long: up to 16 of them are moved with no call, every byte read
// before any is written.
[[gnu::always_inline]] inline void move_text(char* to, const char* from, std::size_t count) {
  if (count > 16) {
    std::memmove(to, from, count);
  } else if (count >= 8) {
    move_two_words<std::uint64_t>(to, from, count);
  } else if (count >= 4) {
    move_two_words<std::uint32_t>(to, from, count);
  } else if (count > 0) {
    char first = from[0];
    char middle = from[count / 2];
    char last = from[count - 1];
    to[0] = first;
    to[count / 2] = middle;
    to[count - 1] = last;
  }
}

// Writes the value of the program at `at` to `to`, cut to `room`
// characters, and ends it with a NUL; its length goes to `length`. The
// pieces are evaluated and written one after another: the first may lie in
// `to` itself (a register that is written from itself), none of the others
// may. False when a piece has no value: what the pieces before it wrote
// stays, and `fault` tells whether the run must end (never the plain way).
template <bool kPlain>
[[gnu::always_inline]] inline bool concatenate(Interpreter& st, CodeView code, std::uint32_t at, char* to,
                                               std::size_t room, std::size_t& length, EvalFault& fault) {
  std::size_t used = 0;
  const OperandNode* node = &code.nodes[at];
  for (;;) {
    TextSpan piece;
    if (!piece_value<kPlain>(st, code, *node, piece)) return false;
    std::size_t count = piece.length < room - used ? piece.length : room - used;
    move_text(to + used, piece.at, count);
    used += count;
    if (node->tail != OperandNode::Tail::kConcatenate) break;
    at = node->next;
    node = &code.nodes[at];
    if (node->is_numeric()) {
      // The number ends the text: its digits go straight where they belong
      // when they fit.
      char digits[kNumberDigitsMax];
      char* start = room - used >= kNumberDigitsMax ? to + used : digits;
      char* end = write_number<kPlain>(st, code, at, start, fault);
      if (end == nullptr) return false;
      count = static_cast<std::size_t>(end - start);
      if (start == digits) {
        count = count < room - used ? count : room - used;
        std::memcpy(to + used, digits, count);
      }
      used += count;
      break;
    }
  }
  to[used] = '\0';
  length = used;
  return true;
}

// The general evaluation of an alpha program: the string register itself
// for a bare register or a right copy that keeps all of it (so that a caller
// may change it in place), otherwise a text in `block`, cut to 1999
// characters. nullptr means no value; a message may have been printed, and
// when `fault` is set the run must end with it, with nothing more evaluated
// or printed.
char* eval_alpha(Interpreter& st, CodeView code, std::uint32_t at, ResultBlock& block, EvalFault& fault);
// The same, with the value's length (what strlen would count) in `length`.
char* eval_alpha(Interpreter& st, CodeView code, std::uint32_t at, ResultBlock& block, std::size_t& length,
                 EvalFault& fault);

// The text of the end marker, the value of a record field outside its file.
inline constexpr char kEndMarker = 0x1A;

// Stores `value` into the record field that the node names. With
// `make_current` the record becomes the file's current record. Tells whether
// anything was stored, and whether the record's write failed (the run must
// end then: see record_write_failure()).
enum class FieldStore : std::uint8_t { kStored, kNothing, kWriteFailed };
FieldStore put_field(Interpreter& st, CodeView code, std::uint32_t at, const char* value, bool make_current);

// A record field with nothing after it that a define writes, evaluated as
// the define's target: whether it has a value, as field_value() tells, with
// the messages of a malformed record number; its record is not read (see
// read_written_field_if_traced()).
bool written_field_has_value(Interpreter& st, CodeView code, const OperandNode& node);

// Whether the program at `at` is one the plain way evaluates: string
// registers and quoted texts whose copies count with numbers or numeric
// registers, the last of them perhaps a numeric register or number.
bool is_plain_text(CodeView code, std::uint32_t at);
// Whether the piece `node` alone is (its "+" and what follows left aside).
bool is_plain_piece(CodeView code, const OperandNode& node);

// Whether a define may write the plain program at `at` straight into
// string register `target`: no piece after the first reads that register
// (the first may: it is written first, from where it lies) and none after
// the first can fail, so the register is never left half written.
bool writes_in_place(CodeView code, std::uint32_t at, std::uint8_t target);

}  // namespace zqt
