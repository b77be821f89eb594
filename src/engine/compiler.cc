#include "engine/compiler.h"

#include <charconv>
#include <string>
#include <utility>

#include "commands/condition.h"
#include "engine/decoded_line.h"
#include "language/fix_control.h"
#include "values/text_value.h"

namespace zqt {

std::uint8_t truth_bits(CompareOp op) {
  std::uint8_t bits = 0;
  for (int order = 0; order < 3; ++order) {
    if (compare_numbers(op, order - 1, 0)) bits = static_cast<std::uint8_t>(bits | 1 << order);
  }
  return bits;
}

namespace {

using Kind = OperandNode::Kind;
using Tail = OperandNode::Tail;

// The same comparison with its sides swapped: less and greater trade places.
std::uint8_t mirrored(std::uint8_t truth) {
  return static_cast<std::uint8_t>((truth & 0b010) | (truth & 1) << 2 | (truth >> 2 & 1));
}

// A numeric compare-and-branch for a comparison's truth bits: less, at most
// or equal, or their negations.
Op jump_op(std::uint8_t truth, bool registers, bool& negate) {
  negate = truth == 0b110 || truth == 0b100 || truth == 0b101;
  std::uint8_t plain = negate ? static_cast<std::uint8_t>(truth ^ 0b111) : truth;
  if (plain == 0b001) return registers ? Op::kJumpLtR : Op::kJumpLtK;
  if (plain == 0b011) return registers ? Op::kJumpLeR : Op::kJumpLeK;
  return registers ? Op::kJumpEqR : Op::kJumpEqK;
}

// A number operand once compiled: a literal, or the slot that holds it.
struct Number {
  bool literal = false;
  std::int32_t value = 0;
  std::uint8_t slot = 0;
};

// A text side of a comparison: a literal in the text store, or a text slot.
struct TextSide {
  bool literal = false;
  std::uint32_t offset = 0;
  std::uint8_t slot = 0;
};

// The most a literal in the text store holds: its length is one byte.
constexpr std::size_t kLiteralMax = 255;

class Compiler {
 public:
  Compiler(CompiledScript& script, std::uint32_t line) : script_(script), line_(line) {
    decode_line(script.image(), script.image_size(), script.start(line), script.labels(), draft_, space_);
    code_ = space_.view();
    next_ = script.line_at(draft_.end);
  }

  void compile() {
    std::uint32_t first = script_.code_size();
    if (!script_.general_only() && specialised()) return;
    script_.truncate(first);  // what a line left half compiled emitted
    general();
  }

 private:
  void emit(Op op, std::uint8_t a = 0, std::uint8_t b = 0, std::uint8_t c = 0, std::int32_t x = 0,
            std::uint32_t y = 0, std::uint32_t z = 0) {
    (void)script_.append(Instr{op, a, b, c, x, y, z}, line_);
  }
  // A jump goes by its distance from itself to its target's first
  // instruction, known when the target was compiled first (a loop's jump
  // back); else to instruction 0, which finds the target when it runs.
  std::uint32_t known(std::uint32_t line) const {
    auto here = static_cast<std::int64_t>(script_.code_size());
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(script_.compiled_entry(line)) - here);
  }
  void jump_to(std::uint32_t line) { emit(Op::kJump, 0, 0, 0, 0, known(line), line); }
  void to_next() { jump_to(next_); }

  // The line's command runs from its decoded parts.
  void general() {
    std::byte* memory = script_.room(DecodedLine::kMaxBytes);
    std::size_t bytes = DecodedLine::pack(draft_, space_, memory);
    script_.keep(bytes);
    emit(Op::kGeneral, 0, 0, 0, 0, 0,
         script_.add_general(std::launder(reinterpret_cast<const DecodedLine*>(memory))));
    if (draft_.kind != LineKind::kEnd && draft_.kind != LineKind::kUnknown &&
        draft_.kind != LineKind::kTooLong && draft_.kind != LineKind::kLookup)
      to_next();
  }

  bool specialised() {
    switch (draft_.kind) {
      case LineKind::kDefine:
        return define();
      case LineKind::kBranch:
        return branch();
      case LineKind::kReturn:
        return ret();
      case LineKind::kPrint:
        return print();
      case LineKind::kRecordWrite:
        if (draft_.parts.record_write.kind != RecordWriteLine::Kind::kWrite) return false;
        emit(Op::kRecordWrite, 0, draft_.parts.record_write.index, 0, 0, 0, line_);
        to_next();
        return true;
      default:
        return false;
    }
  }

  // Numbers.

  static bool term(const OperandNode& node, Number& number) {
    if (node.kind == Kind::kNumRegister) {
      number = {false, 0, node.index};
      return true;
    }
    if (node.kind == Kind::kNumLiteral) {
      number = {true, node.value, 0};
      return true;
    }
    return false;
  }

  // A chain "a + b - c / d" is evaluated from its right end: each operator
  // joins its left term to the value of everything after it. Partial values
  // go to slot `work`, and `work` + 1 holds a literal that must be in a slot.
  bool chain(std::uint32_t at, std::uint8_t work, Number& result) {
    const OperandNode& node = code_.nodes[at];
    if (node.kind == Kind::kNumLength) return length(node, work, result);
    Number left;
    if (!term(node, left)) return false;
    if (node.tail == Tail::kEnd || node.tail == Tail::kKeep) {
      result = left;
      return true;
    }
    if (node.tail != Tail::kAdd && node.tail != Tail::kSubtract && node.tail != Tail::kDivide) return false;
    Number right;
    if (!chain(node.next, work, right)) return false;
    return combine(node.tail, left, right, work, result);
  }

  // The length of a string register ("[$1]"), as the last term of its chain:
  // evaluated first, it has the chain's work slot to itself.
  bool length(const OperandNode& node, std::uint8_t work, Number& result) {
    const OperandNode& inner = code_.nodes[node.inner];
    if ((node.tail != Tail::kEnd && node.tail != Tail::kKeep) || inner.kind != Kind::kStrRegister ||
        inner.tail != Tail::kEnd)
      return false;
    emit(Op::kLength, work, inner.index);
    result = {false, 0, work};
    return true;
  }

  bool combine(Tail tail, Number left, Number right, std::uint8_t work, Number& result) {
    auto w = static_cast<std::uint8_t>(work + 1);
    if (left.literal && right.literal) {
      std::int64_t a = left.value;
      std::int64_t b = right.value;
      if (tail == Tail::kDivide && b == 0) return false;  // its message is the general form's
      result = {true, wrap(tail == Tail::kAdd ? a + b : tail == Tail::kSubtract ? a - b : a / b), 0};
      return true;
    }
    if (tail == Tail::kAdd) {
      if (right.literal) {
        emit(Op::kAddK, work, left.slot, 0, right.value);
      } else if (left.literal) {
        emit(Op::kAddK, work, right.slot, 0, left.value);
      } else {
        emit(Op::kAddR, work, left.slot, right.slot);
      }
    } else if (tail == Tail::kSubtract && right.literal) {
      emit(Op::kAddK, work, left.slot, 0, wrap(-static_cast<std::int64_t>(right.value)));
    } else {
      if (left.literal) {
        emit(Op::kSetK, w, 0, 0, left.value);
        left = {false, 0, w};
      }
      if (right.literal) {
        emit(Op::kSetK, w, 0, 0, right.value);
        right = {false, 0, w};
      }
      emit(tail == Tail::kSubtract ? Op::kSubR : Op::kDivR, work, left.slot, right.slot);
    }
    result = {false, 0, work};
    return true;
  }

  // Sets numeric register `target` from the chain at `at`.
  bool set_number(std::uint8_t target, std::uint32_t at) {
    Number value;
    if (!chain(at, kNumWork, value)) return false;
    if (value.literal) {
      emit(Op::kSetK, target, 0, 0, value.value);
    } else if (value.slot == kNumWork) {
      script_.last().a = target;  // the chain's last step writes the register itself
    } else {
      emit(Op::kSetR, target, value.slot);
    }
    return true;
  }

  // Texts.

  // The value of a program of literals only, with a literal's length.
  bool folded(std::uint32_t at, std::size_t room, std::string& value) {
    value.clear();
    for (bool first = true;; first = false) {
      const OperandNode& node = code_.nodes[at];
      if (!first && node.kind == Kind::kNumLiteral && node.tail == Tail::kEnd) {
        char digits[kNumberDigitsMax];
        value.append(digits, std::to_chars(digits, digits + sizeof digits, node.value).ptr);
        break;
      }
      if (node.kind != Kind::kStrLiteral || (node.tail != Tail::kEnd && node.tail != Tail::kConcatenate))
        return false;
      value += node_text(code_, node);
      if (node.tail != Tail::kConcatenate) break;
      at = node.next;
    }
    if (value.size() > room) value.resize(room);
    return value.size() <= kLiteralMax;
  }

  // Writes the plain program at `at` into text slot `slot`, piece by piece.
  void build_text(std::uint32_t at, std::uint8_t slot) {
    for (bool first = true;; first = false) {
      const OperandNode& node = code_.nodes[at];
      if (node.is_numeric()) {
        bool in_register = node.kind == Kind::kNumRegister;
        emit(Op::kTextNumber, slot, in_register ? node.index : 0, in_register ? 1 : 0, node.value);
        return;
      }
      std::uint8_t flags = first ? 0 : text_flags::kAppend;
      std::uint32_t literal = 0;
      if (node.kind == Kind::kStrLiteral) {
        flags |= text_flags::kLiteral;
        std::string_view text = node_text(code_, node);
        literal = script_.add_text(text.data(), text.size());
      }
      std::int32_t count = 0;
      std::uint32_t start = 0;
      if (node.tail == Tail::kLeft || node.tail == Tail::kMiddle || node.tail == Tail::kRight) {
        int copy = node.tail == Tail::kLeft ? 1 : node.tail == Tail::kMiddle ? 2 : 3;
        flags |= static_cast<std::uint8_t>(copy << text_flags::kCopyShift);
        CountCode n = copy_count(code_, node);
        if (n.kind == CountCode::Kind::kRegister) flags |= text_flags::kCountRegister;
        count = n.value;
        if (node.tail == Tail::kMiddle) {
          CountCode s = copy_start(code_, node);
          if (s.kind == CountCode::Kind::kRegister) flags |= text_flags::kStartRegister;
          start = static_cast<std::uint32_t>(s.value);
        }
      }
      emit(Op::kText, slot, node.kind == Kind::kStrRegister ? node.index : 0, flags, count, start, literal);
      if (node.tail != Tail::kConcatenate) return;
      at = node.next;
    }
  }

  bool set_text(std::uint8_t target, std::uint32_t at) {
    if (!is_plain_text(code_, at)) return false;
    std::string value;
    if (folded(at, kStrRegMaxLen, value)) {
      emit(Op::kText, target, 0, text_flags::kLiteral, 0, 0, script_.add_text(value.data(), value.size()));
    } else if (writes_in_place(code_, at, target)) {
      build_text(at, target);
    } else {
      build_text(at, kTextWork);
      emit(Op::kTextMove, target, kTextWork);
    }
    return true;
  }

  bool text_side(std::uint32_t at, std::uint8_t slot, TextSide& side) {
    const OperandNode& node = code_.nodes[at];
    if (node.kind == Kind::kStrRegister && node.tail == Tail::kEnd) {
      side = {false, 0, node.index};
      return true;
    }
    if (!is_plain_text(code_, at)) return false;
    std::string value;
    if (folded(at, kResultBlockSize - 1, value)) {
      side = {true, script_.add_text(value.data(), value.size()), 0};
      return true;
    }
    build_text(at, slot);
    side = {false, 0, slot};
    return true;
  }

  // Record fields.

  // A field with nothing after it and a record number that needs no message.
  static bool plain_field(const OperandNode& node, std::uint8_t& from, std::int32_t& number) {
    if (node.kind != Kind::kField || node.tail != Tail::kEnd) return false;
    CountCode record = node.record();
    number = record.value;
    if (!node.has_record() || (record.kind == CountCode::Kind::kLiteral && record.value == -1)) {
      from = field_flags::kCurrent;
    } else if (record.kind == CountCode::Kind::kLiteral) {
      from = field_flags::kLiteral;
    } else if (record.kind == CountCode::Kind::kRegister) {
      from = field_flags::kRegister;
    } else {
      return false;  // a malformed number has its message from the general form
    }
    return true;
  }

  bool field_define(const AssignmentCode& code) {
    const OperandNode& target = code_.nodes[code.target];
    const OperandNode& source = code_.nodes[code.source];
    std::uint8_t from = 0;
    std::int32_t number = 0;
    if (code.target_is_plain_register && plain_field(source, from, number)) {
      emit(Op::kFieldRead, target.index, source.index, from, number, 0, line_);
      return true;
    }
    if (!code.target_is_field || !plain_field(target, from, number) || source.tail != Tail::kEnd)
      return false;
    if (source.kind == Kind::kStrRegister) {
      emit(Op::kFieldWrite, source.index, target.index, from, number, 0, line_);
    } else if (source.kind == Kind::kStrLiteral) {
      std::string_view text = node_text(code_, source);
      emit(Op::kFieldWrite, 0, target.index, static_cast<std::uint8_t>(from | field_flags::kQuoted), number,
           script_.add_text(text.data(), text.size()), line_);
    } else {
      return false;
    }
    return true;
  }

  // Commands.

  bool define() {
    const AssignmentCode& code = draft_.parts.assign;
    if (!code.split || code.target_type != code.source_type) return false;
    const OperandNode& target = code_.nodes[code.target];
    bool done = false;
    if (code.target_type == ValueType::kNumeric) {
      done = target.kind == Kind::kNumRegister && target.tail == Tail::kEnd &&
             set_number(target.index, code.source);
    } else if (code.target_type == ValueType::kAlpha) {
      done = (code.target_is_plain_register && set_text(target.index, code.source)) || field_define(code);
    }
    if (done) to_next();
    return done;
  }

  // Compiles a condition to a jump to `to` when its truth is `want`; false
  // when only the general form can decide it. `always` tells a condition
  // decided when compiled: it then holds when `want` is.
  bool condition_jump(const ConditionCode& c, bool want, std::uint32_t to) {
    if (c.op == CompareOp::kNone || c.left_type != c.right_type) return false;
    std::uint8_t truth = truth_bits(c.op);
    if (c.left_type == ValueType::kNumeric) {
      Number left;
      Number right;
      if (!chain(c.left, kNumWork, left) || !chain(c.right, kNumWork + 2, right)) return false;
      if (!want) truth ^= 0b111;
      if (left.literal && right.literal) {
        if (truth_holds(truth, left.value, right.value)) jump_to(to);
      } else {
        if (left.literal) {
          std::swap(left, right);
          truth = mirrored(truth);
        }
        bool negate = false;
        Op op = jump_op(truth, !right.literal, negate);
        emit(op, left.slot, right.slot, negate ? 1 : 0, right.value, known(to), to);
        fuse_with_add();
      }
      return true;
    }
    if (c.left_type != ValueType::kAlpha) return false;
    TextSide left;
    TextSide right;
    if (!text_side(c.left, kTextLeft, left) || !text_side(c.right, kTextRight, right)) return false;
    std::uint8_t flags = truth;
    // "=" matches a pattern when the right side holds "#", "?" or "@"; a
    // literal holds one or not whatever the registers hold.
    if (c.op == CompareOp::kEqual) {
      bool pattern = true;
      if (right.literal) {
        const char* text = script_.text(right.offset);
        pattern = has_pattern(std::string(text + 1, static_cast<unsigned char>(text[0])).c_str());
      }
      if (pattern) flags |= jump_text_flags::kPattern;
    }
    if (!want) flags = static_cast<std::uint8_t>((flags ^ 0b111) | jump_text_flags::kNegate);
    if (left.literal) flags |= jump_text_flags::kLeftLiteral;
    if (right.literal) flags |= jump_text_flags::kRightLiteral;
    emit(Op::kJumpText, left.slot, right.slot, flags, static_cast<std::int32_t>(left.offset), right.offset,
         to);
    return true;
  }

  // An add of a literal directly followed by a test of its result against a
  // literal with a jump back (a counting loop's step) runs as one
  // instruction; the test stays, for the runs that enter at its line.
  void fuse_with_add() {
    std::uint32_t at = script_.code_size() - 1;
    if (at < 2 || script_.line_of(at - 1) == line_) return;  // the add ends the line before
    const Instr& test = script_.code()[at];
    Instr& add = script_.code_at(at - 1);
    bool literal_test = test.op == Op::kJumpLtK || test.op == Op::kJumpLeK || test.op == Op::kJumpEqK;
    auto distance = static_cast<std::int32_t>(test.y);
    bool jumps_back = script_.compiled_entry(test.z) != 0 && distance < 0;
    if (add.op != Op::kAddK || add.a != test.a || !literal_test || !jumps_back) return;
    auto kind = static_cast<std::uint8_t>(test.op == Op::kJumpLtK ? 0 : test.op == Op::kJumpLeK ? 1 : 2);
    add = Instr{Op::kLoopK,
                add.a,
                add.b,
                static_cast<std::uint8_t>(kind | test.c << 2),
                add.x,
                static_cast<std::uint32_t>(test.x),
                static_cast<std::uint32_t>(distance + 1)};
  }

  bool branch() {
    const BranchCode& code = draft_.parts.branch;
    if (!code.has_label() || code.target == nullptr) return false;
    std::uint32_t target = script_.line_at(*code.target);
    if (!code.call) {
      if (code.conditional && !condition_jump(code.condition, true, target)) return false;
      if (!code.conditional) {
        jump_to(target);
      } else {
        to_next();
      }
      return true;
    }
    if (code.conditional && !condition_jump(code.condition, false, next_)) return false;
    emit(Op::kCall, 0, 0, 0, static_cast<std::int32_t>(known(target)), next_, target);
    return true;
  }

  bool ret() {
    const ReturnCode& code = draft_.parts.ret;
    if (code.conditional && !condition_jump(code.condition, false, next_)) return false;
    emit(Op::kReturn);
    return true;
  }

  bool print() {
    const PrintCode& code = draft_.parts.print;
    if (code.type != ValueType::kAlpha) return false;
    const OperandNode& node = code_.nodes[code.operand];
    if (node.tail != Tail::kEnd) return false;
    if (node.kind == Kind::kStrRegister) {
      emit(Op::kPrint, node.index);
    } else if (node.kind == Kind::kStrLiteral) {
      std::string text(node_text(code_, node));
      text.resize(std::char_traits<char>::length(fix_control(text.data())));
      emit(Op::kPrint, 0, 0, 1, static_cast<std::int32_t>(script_.add_text(text.data(), text.size())));
    } else {
      return false;
    }
    to_next();
    return true;
  }

  CompiledScript& script_;
  std::uint32_t line_;
  std::uint32_t next_ = 0;
  CodeSpace space_;
  LineDraft draft_;
  CodeView code_;
};

}  // namespace

void compile_line(CompiledScript& script, std::uint32_t line) {
  // The decoded line and its operand programs are large: on the heap only
  // for the time it takes.
  auto compiler = std::make_unique<Compiler>(script, line);
  compiler->compile();
}

}  // namespace zqt
