// Operands compiled into a small program: the text of an operand is read
// once (compile_numeric, compile_alpha) and the program evaluates it as often
// as needed without reading text again. The compilers are pure functions of
// the text; everything that depends on registers, records or files happens at
// evaluation, in the order the text names it, with the messages a malformed
// piece prints at the point where its evaluation reaches it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "values/eval_fault.h"

namespace zqt {

struct Interpreter;

// A count inside an operand: a copy length, a middle copy's start, a record
// number. Read from "#" and a register digit (anything after the digit is
// ignored), or from decimal digits (the empty text is 0; values wrap modulo
// 2^32).
struct CountCode {
  enum class Kind : std::uint8_t {
    kLiteral,      // `value` is the number
    kRegister,     // `value` is the register digit
    kBadRegister,  // "#" without a digit
    kBadDigits,    // something other than a digit
  };
  Kind kind;
  std::int32_t value;
};

// Reads the count text [begin, end).
CountCode parse_count(const char* begin, const char* end);

// One primary of an operand and what follows it, in 16 bytes. A chain
// ("#1 + #2") or a concatenation ("$1 + $2") continues with the node `next`.
struct OperandNode {
  enum class Kind : std::uint8_t {
    kNumRegister,    // "#" digit; `index` is the digit
    kNumLiteral,     // decimal digits; `value`
    kNumLength,      // "[" alpha "]": the length of the node `inner`
    kStrRegister,    // "$" digit; `index`
    kStrLiteral,     // a quoted text: `text` (see node_text)
    kField,          // a record field: `index` is the file, its record number see record()
    kFieldUnclosed,  // "(" without ")": the message shows `text`
    kNone,           // no value
    kQuoteUnclosed,  // a quoted text without its closing quote: no value
    kCounts,         // no operand: a copy's counts (see copy_count, copy_start)
  };
  enum class Tail : std::uint8_t {
    kEnd,      // the value itself
    kInvalid,  // something else follows: no value
    kAdd,      // numeric chain: `next` is the right operand
    kSubtract,
    kDivide,
    kAlphaAdd,  // a text in a numeric chain: ends the run
    kAlphaDivide,
    kKeep,  // an operator before no operand: the left value
    kLeft,  // copies: their counts in the node `counts`
    kMiddle,
    kMiddleNoComma,  // "M" without ",": a syntax error
    kRight,
    kConcatenate,  // `next` is the right operand, numeric or alpha
  };
  // No member initializers: a CodeSpace on the stack is not filled first;
  // every node is value-initialized when it is added.
  Kind kind;
  Tail tail;
  std::uint8_t index;
  // A field's record number: 0 when the field gives none, else 1 + the
  // CountCode kind (its value in `value`). A kCounts node: the start's kind.
  std::uint8_t record_kind;
  union {
    std::int32_t value;   // kNumLiteral; kField: the record number
    std::uint32_t inner;  // kNumLength
    std::uint32_t text;   // kStrLiteral, kFieldUnclosed: a length byte, then the text, in the store
  };
  std::uint32_t counts;  // kLeft, kMiddle, kRight; a kCounts node: the start's value
  std::uint32_t next;

  bool is_numeric() const { return kind <= Kind::kNumLength; }
  bool has_record() const { return record_kind != 0; }
  CountCode record() const { return {static_cast<CountCode::Kind>(record_kind - 1), value}; }
};
static_assert(sizeof(OperandNode) == 16);

// A number's register holds 32 bits: sums and differences wrap modulo 2^32.
inline std::int32_t wrap(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The part of a value of `length` characters that a copy suffix (kLeft,
// kMiddle, kRight) keeps, its counts read (neither is -1: that is the copy's
// syntax error): `count` characters from offset `first`.
struct CopyPart {
  std::size_t first;
  std::size_t count;
};
inline CopyPart copy_part(OperandNode::Tail tail, std::int32_t count, std::int32_t start,
                          std::size_t length) {
  if (count < 0) return {0, 0};
  auto wanted = static_cast<std::size_t>(count);
  switch (tail) {
    case OperandNode::Tail::kLeft:
      return {0, std::min(length, wanted)};
    case OperandNode::Tail::kMiddle: {
      std::size_t first = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
      if (first >= length) return {0, 0};
      return {first, std::min(length - first, wanted)};
    }
    case OperandNode::Tail::kRight:
      return length <= wanted ? CopyPart{0, length} : CopyPart{length - wanted, wanted};
    default:
      return {0, length};
  }
}

// A compiled program as evaluation sees it: its nodes and its text store.
struct CodeView {
  const OperandNode* nodes = nullptr;
  const char* text = nullptr;
};

// The text of a kStrLiteral or kFieldUnclosed node.
inline std::string_view node_text(CodeView code, const OperandNode& node) {
  std::size_t length = static_cast<unsigned char>(code.text[node.text]);
  // Known to be below 256, a length makes the compiler copy such a text with
  // "rep movsb", which takes longer to start than the library's copy takes
  // for the few bytes of a script's text: the length is hidden from it.
  __asm__("" : "+r"(length));
  return {code.text + node.text + 1, length};
}

// A copy's count and a middle copy's start.
inline CountCode copy_count(CodeView code, const OperandNode& node) {
  const OperandNode& counts = code.nodes[node.counts];
  return {static_cast<CountCode::Kind>(counts.index), counts.value};
}
inline CountCode copy_start(CodeView code, const OperandNode& node) {
  const OperandNode& counts = code.nodes[node.counts];
  return {static_cast<CountCode::Kind>(counts.record_kind), static_cast<std::int32_t>(counts.counts)};
}

// Room for the programs of the operands of one line (or one operand text):
// a node never takes less than one character of its text, so an operand of
// up to 255 characters always fits.
class CodeSpace {
 public:
  static constexpr std::uint32_t kNodeCapacity = 280;
  static constexpr std::uint32_t kTextCapacity = 560;

  // Appends a program for the numeric or alpha operand text and returns its
  // first node.
  std::uint32_t compile_numeric(const char* text);
  std::uint32_t compile_alpha(const char* text);

  // Keeps a text for a message; returns where it starts. A text beyond the
  // capacity is cut.
  std::uint32_t store_text(const char* bytes, std::size_t count);

  std::uint32_t node_count() const { return node_count_; }
  std::uint32_t text_length() const { return text_length_; }
  const OperandNode* nodes() const { return nodes_; }
  const char* text() const { return text_; }
  CodeView view() const { return {nodes_, text_}; }

 private:
  std::uint32_t add_node();
  std::uint32_t add_counts(CountCode count, CountCode start);
  std::uint32_t add_text(const char* bytes, std::size_t count);
  // A node's text: its length in one byte, then its bytes.
  std::uint32_t add_node_text(const char* bytes, std::size_t count);
  void numeric(std::uint32_t at, const char* text);
  void alpha(std::uint32_t at, const char* text);

  std::uint32_t node_count_ = 0;
  std::uint32_t text_length_ = 0;
  // The text first: a line's few nodes and its text then lie on one page.
  char text_[kTextCapacity];
  OperandNode nodes_[kNodeCapacity];
};

// Evaluates a count; a malformed one prints its message and gives false.
bool eval_count(Interpreter& st, const CountCode& count, std::int32_t& value);

// The result block of one alpha evaluation (see values/text_value.h): a value holds at most 1999
// characters. Commands keep it on their stack.
inline constexpr std::size_t kResultBlockSize = 2000;
using ResultBlock = std::array<char, kResultBlockSize>;

// Evaluates a numeric program: the numeric register itself for a bare
// register, otherwise `hold` with the computed value. nullptr means no value
// (a malformed piece has printed its message); when `fault` is set as well,
// the run must end with it, and nothing more may be evaluated or printed.
std::int32_t* eval_numeric(Interpreter& st, CodeView code, std::uint32_t node, std::int32_t& hold,
                           EvalFault& fault);

}  // namespace zqt
