#include "engine/machine.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstring>

#include "commands/command_table.h"
#include "commands/condition.h"
#include "core/console_out.h"
#include "engine/compiler.h"
#include "engine/step_display.h"
#include "language/fix_control.h"
#include "platform/stop_request.h"
#include "values/record_io.h"
#include "values/text_value.h"

namespace zqt {

AfterLine run_general(Interpreter& st, const DecodedLine& line) {
  if (st.tracing) [[unlikely]]
    st.events->line_runs(st, line.start);
  st.current = line.start;  // the text its messages show
  st.line_pos = line.end();
  Outcome outcome = run_parts(st, line.kind, line.parts(), line.code());
  if (!outcome.proceeds()) [[unlikely]] {
    st.stop = std::move(outcome);
    return AfterLine::kStop;
  }
  switch (line.kind) {
    case LineKind::kDirective:
      // ":STEP+" switches single-stepping on: the loop steps from the next
      // line. ":STEP-" switches it off and clears the step display.
      if (line.parts().step_switch > 0) {
        st.single_step = true;
        st.stop = Outcome::next();
        return AfterLine::kStop;
      }
      if (line.parts().step_switch < 0) {
        st.single_step = false;
        clear_step(st);
      }
      break;
    case LineKind::kDefine:
    case LineKind::kConvert:
      if (st.tracing) [[unlikely]] {
        if (std::optional<StoredRegister> stored = stored_register(line.parts().assign, line.code()))
          st.events->register_stored(st, *stored);
      }
      break;
    case LineKind::kBranch:
    case LineKind::kReturn:
      if (st.line_pos == line.end()) break;
      if (st.tracing) [[unlikely]] {
        if (line.kind == LineKind::kBranch) {
          st.events->jumped(st, st.line_pos);
        } else {
          st.events->returned(st, st.line_pos);
        }
      }
      return AfterLine::kMoved;
    default:
      break;
  }
  return AfterLine::kNext;
}

namespace {

// A text where it lies and its length.
struct Text {
  const char* at;
  std::size_t length;
};

// Whether two texts of `count` bytes are the same. The texts of a branch
// are a few bytes long: up to 16 are compared with no call, as two words
// that may overlap.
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

// The order of two texts as strcmp gives it: no NUL lies inside either, so
// a text that is the beginning of the other is the lesser.
int text_order(Text left, Text right) {
  int order = std::memcmp(left.at, right.at, std::min(left.length, right.length));
  if (order != 0) return order;
  return (left.length > right.length) - (left.length < right.length);
}

bool holds_pattern_character(Text text) {
  for (std::size_t i = 0; i < text.length; ++i) {
    if (text.at[i] == '#' || text.at[i] == '?' || text.at[i] == '@') return true;
  }
  return false;
}

// Where text slot `slot` lies and how much it holds.
[[gnu::always_inline]] inline char* text_slot(Interpreter& st, std::uint8_t slot, std::size_t& room) {
  if (slot < kRegisterCount) [[likely]] {
    room = kStrRegMaxLen;
    return st.regs.str[slot].data();
  }
  if (slot == kTextWork) {
    room = kStrRegMaxLen;
    return st.text_work.data();
  }
  room = kTextSideSize - 1;
  return slot == kTextLeft ? st.text_left.data() : st.text_right.data();
}

[[gnu::always_inline]] inline Text slot_text(Interpreter& st, std::uint8_t slot) {
  if (slot < kRegisterCount) [[likely]]
    return {st.regs.str[slot].data(), register_length(st.regs.str[slot])};
  std::size_t room;
  const char* at = text_slot(st, slot, room);
  return {at, std::strlen(at)};
}

[[gnu::always_inline]] inline Text literal(const CompiledScript& script, std::uint32_t offset) {
  const char* text = script.text(offset);
  std::size_t length = static_cast<unsigned char>(text[0]);
  __asm__("" : "+r"(length));  // copied by the library's copy, not "rep movsb"
  return {text + 1, length};
}

// A copy's count or start: a number, or a register's.
[[gnu::always_inline]] inline std::int32_t count_value(const Interpreter& st, std::int32_t value,
                                                       bool in_register) {
  return in_register ? st.regs.num[static_cast<std::size_t>(value)] : value;
}

// kText: false when a copy count reads -1 (its message is the general form's).
[[gnu::always_inline]] inline bool put_piece(Interpreter& st, const CompiledScript& script, const Instr& in) {
  using namespace text_flags;
  Text piece = (in.c & kLiteral) != 0 ? literal(script, in.z) : slot_text(st, in.b);
  if ((in.c & kCopyMask) != 0) {
    constexpr OperandNode::Tail kCopies[] = {OperandNode::Tail::kEnd, OperandNode::Tail::kLeft,
                                             OperandNode::Tail::kMiddle, OperandNode::Tail::kRight};
    OperandNode::Tail tail = kCopies[(in.c & kCopyMask) >> kCopyShift];
    std::int32_t count = count_value(st, in.x, (in.c & kCountRegister) != 0);
    std::int32_t start = 0;
    if (count == -1) return false;
    if (tail == OperandNode::Tail::kMiddle) {
      start = count_value(st, static_cast<std::int32_t>(in.y), (in.c & kStartRegister) != 0);
      if (start == -1) return false;
    }
    CopyPart part = copy_part(tail, count, start, piece.length);
    piece = {piece.at + part.first, part.count};
  }
  std::size_t room;
  char* to = text_slot(st, in.a, room);
  std::size_t used = (in.c & kAppend) != 0 ? st.text_used : 0;
  std::size_t count = std::min(piece.length, room - used);
  move_text(to + used, piece.at, count);
  used += count;
  to[used] = '\0';
  st.text_used = used;
  return true;
}

void put_number(Interpreter& st, const Instr& in) {
  std::int32_t number = (in.c & 1) != 0 ? st.regs.num[in.b] : in.x;
  std::size_t room;
  char* to = text_slot(st, in.a, room);
  std::size_t used = st.text_used;
  if (room - used >= kNumberDigitsMax) {
    // Its digits go straight where they belong.
    used = static_cast<std::size_t>(std::to_chars(to + used, to + used + kNumberDigitsMax, number).ptr - to);
  } else {
    char digits[kNumberDigitsMax];
    auto count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    count = std::min(count, room - used);
    std::memcpy(to + used, digits, count);
    used += count;
  }
  to[used] = '\0';
  st.text_used = used;
}

// kJumpText: whether to jump; nullopt when a pattern meets what only the
// general form tells.
enum class Decided : std::uint8_t { kNo, kYes, kGeneral };
Decided compare_texts(Interpreter& st, const CompiledScript& script, const Instr& in) {
  using namespace jump_text_flags;
  Text left =
      (in.c & kLeftLiteral) != 0 ? literal(script, static_cast<std::uint32_t>(in.x)) : slot_text(st, in.a);
  Text right = (in.c & kRightLiteral) != 0 ? literal(script, in.y) : slot_text(st, in.b);
  std::uint8_t truth = in.c & kTruthMask;
  if ((in.c & kPattern) != 0 && holds_pattern_character(right)) {
    PatternMatch match = match_pattern(left.at, left.length, right.at, right.length);
    if (match == PatternMatch::kInvalid) [[unlikely]]
      return Decided::kGeneral;
    return ((match == PatternMatch::kMatch) != ((in.c & kNegate) != 0)) ? Decided::kYes : Decided::kNo;
  }
  // "=" and "<>" ask only whether the texts are the same.
  if (truth == kEqualBits || truth == kDifferBits) {
    bool same = left.length == right.length && same_bytes(left.at, right.at, left.length);
    return same == (truth == kEqualBits) ? Decided::kYes : Decided::kNo;
  }
  return truth_holds(truth, text_order(left, right), 0) ? Decided::kYes : Decided::kNo;
}

// The record a field names.
std::int64_t field_record(const Interpreter& st, const Instr& in, const RecordFile& file) {
  switch (in.c & field_flags::kFromMask) {
    case field_flags::kLiteral:
      return in.x;
    case field_flags::kRegister: {
      std::int32_t number = st.regs.num[static_cast<std::size_t>(in.x)];
      if (number != -1) return number;  // -1: no number, the current record
      break;
    }
    default:
      break;
  }
  return file.rec_pos;
}

// "D$1 = A(#1)": the field's record is read into the file's record buffer,
// as every read of a field is, and its text copied into the register. A
// record outside the file and a file not open go the general way.
bool read_field(Interpreter& st, const Instr& in) {
  RecordFile& file = st.records[in.b];
  std::int64_t record = field_record(st, in, file);
  if (!file.holds(record) || !file.is_open()) [[unlikely]]
    return false;
  st.current = st.compiled.start(in.z);  // the text a message shows
  std::size_t length = read_record(st, file, record);
  assign_text(st.regs.str[in.a], file.rec_data.data(), length);
  return true;
}

// "DA(#1) = $1" or "DA(#1) = "TEXT"": the text without its NUL is written
// to the record, which becomes the current one; the record is not read first
// (read_written_field_if_traced). False: the general way; `failed`: the
// write failed.
bool write_field(Interpreter& st, const Instr& in, bool& failed) {
  RecordFile& file = st.records[in.b];
  std::int64_t record = field_record(st, in, file);
  if (!file.holds(record) || !file.is_open()) [[unlikely]]
    return false;
  st.current = st.compiled.start(in.z);
  read_written_field_if_traced(st, file, record);
  Text text;
  if ((in.c & field_flags::kQuoted) != 0) {
    text = literal(st.compiled, in.y);
    text.length = ::strnlen(text.at, text.length);  // as long as its copy's C string
  } else {
    text = {st.regs.str[in.a].data(), std::strlen(st.regs.str[in.a].data())};
  }
  failed = !write_record(st, file, record, text.at, text.length);
  if (!failed) file.rec_pos = static_cast<std::int32_t>(record);
  return true;
}

// "R" and a file letter: $0 and its NUL become the current record, and the
// record after it the current one. A file not open and a negative position
// are the general form's messages.
bool write_register_record(Interpreter& st, const Instr& in, bool& failed) {
  RecordFile& file = st.records[in.b];
  std::int32_t record = file.rec_pos;
  if (!file.is_open() || record < 0) [[unlikely]]
    return false;
  file.rec_pos = static_cast<std::int32_t>(static_cast<std::uint32_t>(record) + 1u);
  st.current = st.compiled.start(in.z);
  const char* text = st.regs.str[0].data();
  failed = !write_record(st, file, record, text, ::strnlen(text, kStrRegMaxLen) + 1);
  return true;
}

void print_register(Interpreter& st, std::uint8_t index) {
  // A register is printed in place: its escapes are converted where it lies.
  char* text = fix_control(st.regs.str[index].data());
  out(st, std::string_view(text, std::strlen(text)));
  st.platform.console.present();
}

void print_literal(Interpreter& st, Text text) {
  out(st, std::string_view(text.at, text.length));
  st.platform.console.present();
}

// What every instruction assumes of its operands; asserted before each runs
// in a debug build.
[[maybe_unused]] bool well_formed(const Instr& in) {
  constexpr std::size_t kNumSlots = kRegisterCount + kNumWorkSlots;
  switch (in.op) {
    case Op::kSetK:
    case Op::kSetR:
    case Op::kAddK:
    case Op::kAddR:
    case Op::kSubR:
    case Op::kDivR:
      return in.a < kNumSlots && in.b < kNumSlots && in.c < kNumSlots;
    case Op::kLength:
      return in.a < kNumSlots && in.b < kRegisterCount;
    case Op::kLoopK:
      return in.a < kNumSlots && in.b < kNumSlots && (in.c & 3) <= 2;
    case Op::kJumpLtK:
    case Op::kJumpLeK:
    case Op::kJumpEqK:
    case Op::kJumpLtR:
    case Op::kJumpLeR:
    case Op::kJumpEqR:
      return in.a < kNumSlots && in.b < kNumSlots && in.c <= 1;
    case Op::kText:
    case Op::kTextNumber:
      return in.a <= kTextRight && in.b < kRegisterCount;
    case Op::kTextMove:
      return in.a < kRegisterCount && in.b == kTextWork;
    case Op::kJumpText:
      return in.a <= kTextRight && in.b <= kTextRight;
    case Op::kPrint:
    case Op::kFieldRead:
    case Op::kFieldWrite:
      return in.a < kRegisterCount && in.b < kRecordFileCount;
    case Op::kRecordWrite:
      return in.b < kRecordFileCount;
    case Op::kJump:
    case Op::kCall:
      return true;
    case Op::kReturn:
    case Op::kGeneral:
    case Op::kResolve:
      return true;
  }
  return false;
}

}  // namespace

// The loop's dispatch takes the addresses of its labels, which GCC and
// Clang allow as an extension.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
Outcome run_compiled(Interpreter& st) {
  CompiledScript& script = st.compiled;
  if (st.return_stack.capacity() < kReturnStackLimit) st.return_stack.reserve(kReturnStackLimit);
  // The registers are reached from the run state, which stays in a
  // register of the machine's own.
  std::array<std::int32_t, kRegisterCount + kNumWorkSlots>& num = st.regs.num;
  std::uint32_t line = script.line_at(st.line_pos);
  std::uint32_t first = script.entry(line);
  const Instr* code = script.code();
  const Instr* ip = code + first;  // the instruction that runs
  const Instr* from = ip;          // the instruction that jumped last
  // Threaded dispatch: each instruction ends by going straight to the code
  // of the next, so that each kind of instruction has a branch of its own to
  // predict.
  static constexpr void* kLabels[] = {
      &&set_k,        &&set_r,       &&add_k,     &&add_r,     &&sub_r,     &&div_r,      &&length,
      &&jump_lt_k,    &&jump_le_k,   &&jump_eq_k, &&jump_lt_r, &&jump_le_r, &&jump_eq_r,  &&loop_k,
      &&text,         &&text_number, &&text_move, &&jump_text, &&print,     &&field_read, &&field_write,
      &&record_write, &&jump,        &&call,      &&ret,       &&general,   &&resolve,
  };
  static_assert(std::size(kLabels) == static_cast<std::size_t>(Op::kResolve) + 1);
#define ZQT_NEXT()                           \
  do {                                       \
    assert(well_formed(*ip));                \
    goto* kLabels[static_cast<int>(ip->op)]; \
  } while (false)
  // A jump by its distance to its target, straight there unless a stop was
  // asked for.
#define ZQT_JUMP(distance)                     \
  do {                                         \
    from = ip;                                 \
    ip += static_cast<std::int32_t>(distance); \
    if (stop_requested() != 0) [[unlikely]]    \
      goto stopped;                            \
    ZQT_NEXT();                                \
  } while (false)
  // To line `to` through the table of first instructions.
#define ZQT_JUMP_TO_LINE(to) \
  do {                       \
    line = (to);             \
    from = ip;               \
    goto to_line;            \
  } while (false)
  ZQT_NEXT();

set_k:
  num[ip->a] = ip->x;
  ++ip;
  ZQT_NEXT();
set_r:
  num[ip->a] = num[ip->b];
  ++ip;
  ZQT_NEXT();
add_k:
  num[ip->a] = wrap(static_cast<std::int64_t>(num[ip->b]) + ip->x);
  ++ip;
  ZQT_NEXT();
add_r:
  num[ip->a] = wrap(static_cast<std::int64_t>(num[ip->b]) + num[ip->c]);
  ++ip;
  ZQT_NEXT();
sub_r:
  num[ip->a] = wrap(static_cast<std::int64_t>(num[ip->b]) - num[ip->c]);
  ++ip;
  ZQT_NEXT();
div_r:
  if (num[ip->c] == 0) [[unlikely]]
    goto general_form;  // its message is the general form's
  num[ip->a] = wrap(static_cast<std::int64_t>(num[ip->b]) / num[ip->c]);
  ++ip;
  ZQT_NEXT();
  // A comparison's outcome differs from c when the branch is taken.
#define ZQT_JUMP_IF(holds)                        \
  do {                                            \
    if ((holds) != (ip->c != 0)) ZQT_JUMP(ip->y); \
    ++ip;                                         \
    ZQT_NEXT();                                   \
  } while (false)
loop_k : {
  std::int32_t value = wrap(static_cast<std::int64_t>(num[ip->b]) + ip->x);
  num[ip->a] = value;
  auto limit = static_cast<std::int32_t>(ip->y);
  bool holds = (ip->c & 3) == 0 ? value < limit : (ip->c & 3) == 1 ? value <= limit : value == limit;
  if (holds != ((ip->c & 4) != 0)) ZQT_JUMP(ip->z);
  ip += 2;
  ZQT_NEXT();
}
length:
  num[ip->a] = static_cast<std::int32_t>(register_length(st.regs.str[ip->b]));
  ++ip;
  ZQT_NEXT();
jump_lt_k:
  ZQT_JUMP_IF(num[ip->a] < ip->x);
jump_le_k:
  ZQT_JUMP_IF(num[ip->a] <= ip->x);
jump_eq_k:
  ZQT_JUMP_IF(num[ip->a] == ip->x);
jump_lt_r:
  ZQT_JUMP_IF(num[ip->a] < num[ip->b]);
jump_le_r:
  ZQT_JUMP_IF(num[ip->a] <= num[ip->b]);
jump_eq_r:
  ZQT_JUMP_IF(num[ip->a] == num[ip->b]);
text:
  if (!put_piece(st, script, *ip)) [[unlikely]]
    goto general_form;
  ++ip;
  ZQT_NEXT();
text_number:
  put_number(st, *ip);
  ++ip;
  ZQT_NEXT();
text_move:
  std::memcpy(st.regs.str[ip->a].data(), st.text_work.data(), st.text_used + 1);
  ++ip;
  ZQT_NEXT();
jump_text : {
  Decided decided = compare_texts(st, script, *ip);
  if (decided == Decided::kGeneral) [[unlikely]]
    goto general_form;
  if (decided == Decided::kYes) ZQT_JUMP_TO_LINE(ip->z);
  ++ip;
  ZQT_NEXT();
}
print:
  if ((ip->c & 1) != 0) {
    print_literal(st, literal(script, static_cast<std::uint32_t>(ip->x)));
  } else {
    print_register(st, ip->a);
  }
  ++ip;
  ZQT_NEXT();
field_read:
  if (!read_field(st, *ip)) [[unlikely]]
    goto general_form;
  st.current = kNoPosition;
  ++ip;
  ZQT_NEXT();
field_write:
record_write : {
  const Instr& in = *ip;
  bool failed = false;
  bool done = in.op == Op::kFieldWrite ? write_field(st, in, failed) : write_register_record(st, in, failed);
  if (!done) [[unlikely]]
    goto general_form;
  if (failed) [[unlikely]] {
    st.stop = record_write_failure(st);
    st.line_start = script.start(in.z);
    st.current = kNoPosition;
    return std::move(st.stop);
  }
  st.current = kNoPosition;
  ++ip;
  ZQT_NEXT();
}
jump:
  ZQT_JUMP(ip->y);
call : {
  const Instr& in = *ip;
  if (st.return_stack.size() >= kReturnStackLimit) [[unlikely]]
    goto general_form;  // its message is the general form's
  st.return_stack.push_back({script.start(in.y), in.y});
  ZQT_JUMP(in.x);
}
ret : {
  if (st.return_stack.empty()) [[unlikely]]
    goto general_form;
  ReturnPoint back = st.return_stack.back();
  st.return_stack.pop_back();
  ZQT_JUMP_TO_LINE(back.line != kNoLine ? back.line : script.line_at(back.pos));
}
general : {
  const DecodedLine& decoded = script.general(ip->z);
  AfterLine after = run_general(st, decoded);
  st.current = kNoPosition;
  if (after == AfterLine::kStop) [[unlikely]] {
    st.line_start = decoded.start;
    return std::move(st.stop);
  }
  if (after == AfterLine::kMoved) ZQT_JUMP_TO_LINE(script.line_at(st.line_pos));
  if (stop_requested() != 0) [[unlikely]] {
    st.line_start = decoded.start;
    return Outcome::next();
  }
  ++ip;
  ZQT_NEXT();
}

general_form : {
  // The instruction met what only its line's general form handles (a
  // message, a file not open, a full return stack): the line runs again
  // that way. Nothing it did so far is seen: it wrote only work slots.
  auto own = script.line_of(static_cast<std::uint32_t>(ip - code));
  AfterLine after = run_general(st, script.general_form(own));
  st.current = kNoPosition;
  if (after == AfterLine::kStop) {
    st.line_start = script.start(own);
    return std::move(st.stop);
  }
  ZQT_JUMP_TO_LINE(script.line_at(st.line_pos));
}

resolve:
  // A jump to a line that was not compiled when the jump was: every such
  // jump names its line in z.
  line = from->z;
to_line:
  if (stop_requested() != 0) [[unlikely]]
    goto stopped;
  first = script.entry(line);
  code = script.code();
  ip = code + first;
  ZQT_NEXT();

stopped:
  // Every jump tests for a stop: no loop runs without one.
  st.line_start = script.start(script.line_of(static_cast<std::uint32_t>(from - code)));
  return Outcome::next();
#undef ZQT_NEXT
#undef ZQT_JUMP
#undef ZQT_JUMP_IF
#undef ZQT_JUMP_TO_LINE
}
#pragma GCC diagnostic pop

}  // namespace zqt
