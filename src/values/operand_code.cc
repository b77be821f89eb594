/*
 * Compiles operand texts into trees of nodes and evaluates the numeric ones. The nodes and their
 * texts lie in the arrays of a CodeSpace and refer to each other by index through `next`, `inner`
 * and `counts`. numeric and alpha call each other, since a bracketed length holds an alpha operand
 * and a concatenation may go on with a number. Compiling prints nothing: a malformed piece becomes
 * a kind or tail that the evaluation meets later, so its message appears each time the code runs.
 */
#include "values/operand_code.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/console_out.h"
#include "core/interpreter.h"
#include "language/operand.h"
#include "language/run_messages.h"
#include "values/text_value.h"

namespace zqt {
namespace {

using Kind = OperandNode::Kind;
using Tail = OperandNode::Tail;

// A count text is cut to what the command buffer holds.
constexpr std::size_t kCountTextMax = kInstrSize - 1;

bool ends_count(char c) { return c == '\0' || c == ' ' || c == '\r' || c == '\n'; }

// The count text at `p`: up to the next blank, CR, LF or the end.
CountCode count_at(const char* p) {
  const char* end = p;
  while (!ends_count(*end)) ++end;
  return parse_count(p, std::min(end, p + kCountTextMax));
}

// The count text [begin, end) as a copy into the command buffer cuts it.
CountCode count_between(const char* begin, const char* end) {
  return parse_count(begin, std::min(end, begin + kCountTextMax));
}

// "[" alpha "]": its own block keeps the common path's frame small.
[[gnu::noinline]] std::int32_t* length_of(Interpreter& st, CodeView code, std::uint32_t inner,
                                          std::int32_t& hold, EvalFault& fault) {
  ResultBlock block;
  const char* value = eval_alpha(st, code, inner, block, fault);
  if (value == nullptr) return nullptr;
  hold = static_cast<std::int32_t>(std::strlen(value));
  return &hold;
}

// A chain may not add or divide by a text: that ends the run. `node` is the
// number the text follows.
[[gnu::noinline]] std::int32_t* alpha_in_chain(const OperandNode& node, const char* message,
                                               EvalFault& fault) {
  fault.message = message;
  // A bracketed length has no number of its own to name, so fatal_outcome leaves `number` unused
  // for it.
  fault.number_kind = node.kind == Kind::kNumRegister  ? EvalFault::Number::kRegister
                      : node.kind == Kind::kNumLiteral ? EvalFault::Number::kLiteral
                                                       : EvalFault::Number::kLength;
  fault.number = node.kind == Kind::kNumRegister ? node.index : node.value;
  return nullptr;
}

}  // namespace

// Gives a malformed text a kind of its own instead of a message. "#5x" is register 5, "12a" is
// kBadDigits, and 4294967297 comes out as 1, because the sum is unsigned and wraps.
CountCode parse_count(const char* begin, const char* end) {
  if (begin < end && *begin == '#') {
    if (begin + 1 < end && is_digit(begin[1])) return {CountCode::Kind::kRegister, begin[1] - '0'};
    return {CountCode::Kind::kBadRegister, 0};
  }
  std::uint32_t number = 0;
  for (const char* p = begin; p < end; ++p) {
    if (!is_digit(*p)) return {CountCode::Kind::kBadDigits, 0};
    number = number * 10u + static_cast<std::uint32_t>(*p - '0');
  }
  return {CountCode::Kind::kLiteral, static_cast<std::int32_t>(number)};
}

// The register is read here and not in parse_count, so compiled code sees its value at the time of
// the run. On failure `value` is left as it was.
bool eval_count(Interpreter& st, const CountCode& count, std::int32_t& value) {
  switch (count.kind) {
    case CountCode::Kind::kLiteral:
      value = count.value;
      return true;
    case CountCode::Kind::kRegister:
      value = st.regs.num[static_cast<std::size_t>(count.value)];
      return true;
    case CountCode::Kind::kBadRegister:
      out(st, messages::kCountRegisterError);
      return false;
    case CountCode::Kind::kBadDigits:
      out(st, messages::kCountDigitsError);
      return false;
  }
  return false;
}

// Does not test the capacity: numeric and alpha compare node_count_ with kNodeCapacity before they
// add a node for a further piece.
std::uint32_t CodeSpace::add_node() {
  nodes_[node_count_] = OperandNode{};
  return node_count_++;
}

// Packs two counts into one node: `index` and `value` hold the kind and value of the first,
// `record_kind` and `counts` those of the second.
std::uint32_t CodeSpace::add_counts(CountCode count, CountCode start) {
  std::uint32_t at = add_node();
  OperandNode& node = nodes_[at];
  node.kind = Kind::kCounts;
  node.index = static_cast<std::uint8_t>(count.kind);
  node.value = count.value;
  node.record_kind = static_cast<std::uint8_t>(start.kind);
  node.counts = static_cast<std::uint32_t>(start.value);
  return at;
}

// Stores a length byte and then the bytes, so "ABC" takes four bytes, and returns the place of the
// length byte. The caller has to leave room for that extra byte.
std::uint32_t CodeSpace::add_node_text(const char* bytes, std::size_t count) {
  count = std::min<std::size_t>(count, 255);
  std::uint32_t at = text_length_;
  text_[at] = static_cast<char>(static_cast<unsigned char>(count));
  ++text_length_;
  add_text(bytes, count);
  return at;
}

std::uint32_t CodeSpace::add_text(const char* bytes, std::size_t count) {
  std::uint32_t at = text_length_;
  std::memcpy(text_ + at, bytes, count);
  text_length_ += static_cast<std::uint32_t>(count);
  return at;
}

std::uint32_t CodeSpace::store_text(const char* bytes, std::size_t count) {
  return add_text(bytes, std::min<std::size_t>(count, kTextCapacity - text_length_));
}

std::uint32_t CodeSpace::compile_numeric(const char* text) {
  std::uint32_t at = add_node();
  numeric(at, text);
  return at;
}

std::uint32_t CodeSpace::compile_alpha(const char* text) {
  std::uint32_t at = add_node();
  alpha(at, text);
  return at;
}

// Node `at` exists; its program is the operand `text`. Mirrors how an
// evaluation of the text walks it, so that every piece ends where the
// evaluation would stop. Beyond the capacity (no operand of a line comes
// near it) a piece yields no value.
void CodeSpace::numeric(std::uint32_t at, const char* text) {
  // This reference stays in use across add_node and the recursion, so it relies on nodes_ not
  // moving.
  OperandNode& node = nodes_[at];
  node.kind = Kind::kNone;
  const char* p = text;
  if (*p == '#') {
    if (!is_digit(p[1])) return;
    node.kind = Kind::kNumRegister;
    node.index = static_cast<std::uint8_t>(p[1] - '0');
    p += 2;
  } else if (*p == '[') {
    if (node_count_ >= kNodeCapacity) return;
    const char* inner = p + 1;
    const char* close = std::strchr(inner, ']');
    // Without a "]" the bracket takes the rest of the text; `p` then stands on the NUL and the
    // chain ends there.
    const char* end = close ? close : inner + std::strlen(inner);
    char cut[kStrRegSize];  // the bracketed text is cut to a register's length
    copy_range(inner, end, cut);
    p = close ? close + 1 : end;
    node.kind = Kind::kNumLength;
    node.inner = add_node();
    alpha(node.inner, cut);
  } else {
    // Blanks may stand only before digits: " 12" is a literal, but " #1" gives no value, as "#"
    // and "[" must come first.
    p = skip_blanks(p);
    if (!is_digit(*p)) return;
    std::uint32_t number = 0;
    while (is_digit(*p)) number = number * 10u + static_cast<std::uint32_t>(*p++ - '0');
    node.kind = Kind::kNumLiteral;
    node.value = static_cast<std::int32_t>(number);
  }

  p = skip_blanks(p);
  char op = *p;
  if (is_operand_end(op)) return;  // kEnd
  if (op != '+' && op != '-' && op != '/') {
    node.tail = Tail::kInvalid;
    return;
  }
  const char* rest = skip_blanks(p + 1);
  // Only "+" and "/" look at what follows. "5+$1" ends the run with a message and "5+" keeps the
  // 5. After "-" the rest is compiled as a number in any case, so "5-$1" and "5-" quietly give no
  // value.
  if (op != '-') {
    ValueType type = find_type(rest);
    if (type == ValueType::kAlpha) {
      node.tail = op == '+' ? Tail::kAlphaAdd : Tail::kAlphaDivide;
      return;
    }
    if (type == ValueType::kNone) {
      node.tail = Tail::kKeep;
      return;
    }
  }
  if (node_count_ >= kNodeCapacity) {
    node.tail = Tail::kInvalid;
    return;
  }
  node.tail = op == '+' ? Tail::kAdd : op == '-' ? Tail::kSubtract : Tail::kDivide;
  node.next = add_node();
  // The whole rest becomes the right side, so chains group from the right: "10-3-2" is 10-(3-2),
  // which is 9.
  numeric(node.next, rest);
}

void CodeSpace::alpha(std::uint32_t at, const char* text) {
  OperandNode& node = nodes_[at];
  node.kind = Kind::kNone;
  const char* p = text;
  if (*p == '$') {
    if (!is_digit(p[1])) return;
    node.kind = Kind::kStrRegister;
    node.index = static_cast<std::uint8_t>(p[1] - '0');
    p += 2;
  } else if (*p == '"') {
    const char* close = std::strchr(p + 1, '"');
    if (close == nullptr) {
      node.kind = Kind::kQuoteUnclosed;
      return;
    }
    std::size_t n = static_cast<std::size_t>(close - p - 1);
    if (n > 255 || n + 1 > kTextCapacity - text_length_) return;
    node.kind = Kind::kStrLiteral;
    node.text = add_node_text(p + 1, n);
    p = close + 1;
  } else if (is_letter(*p)) {
    node.index = static_cast<std::uint8_t>(*p - 'A');
    ++p;
    if (*p == '(') {
      const char* open = p;
      const char* q = skip_blanks(open + 1);
      const char* close = std::strchr(q, ')');
      if (close == nullptr) {
        if (text_length_ >= kTextCapacity) return;
        // One byte is held back for the length byte. The text from the "(" on is kept for the
        // evaluation.
        std::size_t n = std::min<std::size_t>(std::strlen(open), kTextCapacity - text_length_ - 1);
        node.kind = Kind::kFieldUnclosed;
        node.text = add_node_text(open, n);
        return;
      }
      CountCode record = count_between(q, close);
      // The kind is stored plus one, which leaves 0 for a letter without a record number.
      node.record_kind = static_cast<std::uint8_t>(static_cast<std::uint8_t>(record.kind) + 1);
      node.value = record.value;
      p = close + 1;
    }
    node.kind = Kind::kField;
  } else {
    return;
  }

  p = skip_blanks(p);
  switch (*p) {
    case '\0':
    case '\r':
    case '\n':
      return;  // kEnd
    case 'L':
    case 'R':
      if (node_count_ >= kNodeCapacity) {
        node.tail = Tail::kInvalid;
        return;
      }
      node.tail = *p == 'L' ? Tail::kLeft : Tail::kRight;
      // The count ends at the first blank and nothing behind it is compiled, so "L", "R" and "M"
      // close a chain. The second count is only a filler here.
      node.counts = add_counts(count_at(skip_blanks(p + 1)), CountCode{});
      return;
    case 'M': {
      const char* q = skip_blanks(p + 1);
      const char* comma = std::strchr(q, ',');
      if (comma == nullptr) {
        node.tail = Tail::kMiddleNoComma;
        return;
      }
      if (node_count_ >= kNodeCapacity) {
        node.tail = Tail::kInvalid;
        return;
      }
      node.tail = Tail::kMiddle;
      // In "M3,2" the 3 is the count and the 2 the start.
      node.counts = add_counts(count_between(q, comma), count_at(skip_blanks(comma + 1)));
      return;
    }
    case '+': {
      const char* right = skip_blanks(p + 1);
      ValueType type = find_type(right);
      // A "+" with no operand behind it makes the text invalid here, while a numeric chain keeps
      // its left value.
      if (type == ValueType::kNone || node_count_ >= kNodeCapacity) {
        node.tail = Tail::kInvalid;
        return;
      }
      node.tail = Tail::kConcatenate;
      node.next = add_node();
      // From here on the numeric rules hold for all the rest: in "$1+#1+$2" the part "#1+$2" is
      // one numeric chain that adds a text, which ends the run.
      if (type == ValueType::kNumeric) {
        numeric(node.next, right);
      } else {
        alpha(node.next, right);
      }
      return;
    }
    default:
      node.tail = Tail::kInvalid;
      return;
  }
}

// Finds the left value, evaluates the rest of the chain by recursion and puts the result into
// `hold`. A bare register, also one with a kKeep tail such as "#1+", comes back as a pointer to
// the register itself, so a store through it changes the register.
std::int32_t* eval_numeric(Interpreter& st, CodeView code, std::uint32_t at, std::int32_t& hold,
                           EvalFault& fault) {
  const OperandNode& node = code.nodes[at];
  std::int32_t* left = nullptr;
  switch (node.kind) {
    case Kind::kNumRegister:
      left = &st.regs.num[node.index];
      break;
    case Kind::kNumLiteral:
      hold = node.value;
      left = &hold;
      break;
    case Kind::kNumLength:
      // Evaluation goes on behind the "]" even when the bracketed text yields
      // no value, so that a suffix still has its say.
      left = length_of(st, code, node.inner, hold, fault);
      // A fault ends the evaluation here, before the tail can replace it with another one.
      if (fault) return nullptr;
      break;
    default:
      return nullptr;
  }
  switch (node.tail) {
    case Tail::kEnd:
    case Tail::kKeep:
      return left;
    case Tail::kAlphaAdd:
      return alpha_in_chain(node, messages::kCannotAddAlpha, fault);
    case Tail::kAlphaDivide:
      return alpha_in_chain(node, messages::kCannotDivideAlpha, fault);
    case Tail::kAdd:
    case Tail::kSubtract:
    case Tail::kDivide:
      break;
    default:
      return nullptr;
  }
  // The right side needs a place of its own because `left` may point to `hold`: in "5-3" the 5
  // must survive until the subtraction.
  std::int32_t right_hold = 0;
  const std::int32_t* right = eval_numeric(st, code, node.next, right_hold, fault);
  // A missing left value is tested only now, so that messages and faults of the right side still
  // come out.
  if (right == nullptr || left == nullptr) return nullptr;
  // Taken as 64 bits, so that 2147483647 + 1 does not overflow before wrap brings it back into
  // range.
  std::int64_t a = *left;
  std::int64_t b = *right;
  switch (node.tail) {
    case Tail::kAdd:
      hold = wrap(a + b);
      break;
    case Tail::kSubtract:
      hold = wrap(a - b);
      break;
    // Only kDivide gets here, since the switch above let just three tails through. The quotient is
    // cut toward zero: -7/2 is -3.
    default:
      if (b == 0) {
        out(st, messages::kDivisionByZero);
        return nullptr;
      }
      hold = wrap(a / b);  // INT_MIN / -1 wraps back to INT_MIN
      break;
  }
  return &hold;
}

}  // namespace zqt
