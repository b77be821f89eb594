#include "values/text_value.h"

#include <algorithm>

#include "core/console_out.h"
#include "language/run_messages.h"
#include "values/record_io.h"

namespace zqt {
namespace {

using Kind = OperandNode::Kind;
using Tail = OperandNode::Tail;

constexpr std::size_t kValueMax = kResultBlockSize - 1;

// The text of the end marker, the value of a record field outside its file.
constexpr char kEndMarkerText[] = {kEndMarker, '\0'};

// Copies `count` bytes of `from` to the start of the block and ends the text
// there; `length` is the text's length.
char* set_block(ResultBlock& block, const char* from, std::size_t count, std::size_t& length) {
  count = std::min(count, kValueMax);
  std::memcpy(block.data(), from, count);
  block[count] = '\0';
  length = count;
  return block.data();
}

// The record a field names: its number, or the file's current record when it
// gives none. -1 is how a record number says "none" (a register set to -1, say).
bool record_of(Interpreter& st, const OperandNode& field, const RecordFile& file, std::int64_t& record) {
  if (!field.has_record()) {
    record = file.rec_pos;
    return true;
  }
  std::int32_t value = 0;
  if (!eval_count(st, field.record(), value)) return false;
  record = value == -1 ? file.rec_pos : value;
  return true;
}

void unclosed_record_number(Interpreter& st, CodeView code, const OperandNode& node) {
  std::string_view text = node_text(code, node);
  outf(st, messages::kRecordNumberUnclosed, static_cast<int>(text.size()), text.data());
}

// The file and record a field names; nullptr when it names none (an
// unclosed or malformed record number prints its message).
RecordFile* field_record(Interpreter& st, CodeView code, const OperandNode& node, std::int64_t& record) {
  if (node.kind == Kind::kFieldUnclosed) {
    unclosed_record_number(st, code, node);
    return nullptr;
  }
  if (node.kind != Kind::kField) return nullptr;
  RecordFile& file = st.records[node.index];
  if (!record_of(st, node, file, record)) return nullptr;
  return &file;
}

// Whether the value of a piece that evaluated to `value` is the register's
// own storage: a bare register, or a right copy that keeps all of it. Its
// count read well when the copy was taken, so reading it again prints
// nothing.
bool is_whole_register(Interpreter& st, CodeView code, const OperandNode& node) {
  if (node.kind != Kind::kStrRegister) return false;
  if (node.tail == Tail::kEnd) return true;
  if (node.tail != Tail::kRight) return false;
  std::int32_t count = count_of<true>(st, copy_count(code, node));
  return count >= 0 && std::strlen(st.regs.str[node.index].data()) <= static_cast<std::size_t>(count);
}

// Where a field's value comes from: nowhere (no value; a malformed record
// number has printed its message), the end marker (a record outside the
// file), or record `record` of the open file `file`.
enum class FieldSource : std::uint8_t { kNone, kEndMarker, kRecord };
FieldSource field_source(Interpreter& st, CodeView code, const OperandNode& node, RecordFile*& file,
                         std::int64_t& record) {
  file = field_record(st, code, node, record);
  if (file == nullptr) return FieldSource::kNone;
  if (!file->holds(record)) return FieldSource::kEndMarker;
  return file->is_open() ? FieldSource::kRecord : FieldSource::kNone;
}

}  // namespace

bool field_value(Interpreter& st, CodeView code, const OperandNode& node, TextSpan& value) {
  RecordFile* named = nullptr;
  std::int64_t record = 0;
  FieldSource source = field_source(st, code, node, named, record);
  if (source == FieldSource::kEndMarker) {
    value = {kEndMarkerText, 1};
    return true;
  }
  if (source == FieldSource::kNone) return false;
  RecordFile& file = *named;
  std::size_t length = read_record(st, file, record);
  // The record buffer of a file opened with records of no bytes holds none.
  value = {length == 0 ? kEndMarkerText : file.rec_data.data(), std::min(length, kValueMax)};
  return true;
}

bool written_field_has_value(Interpreter& st, CodeView code, const OperandNode& node) {
  RecordFile* file = nullptr;
  std::int64_t record = 0;
  FieldSource source = field_source(st, code, node, file, record);
  if (source == FieldSource::kRecord) read_written_field_if_traced(st, *file, record);
  return source != FieldSource::kNone;
}

std::int32_t malformed_count(Interpreter& st, const CountCode& count) {
  std::int32_t value = 0;
  return eval_count(st, count, value) ? value : -1;
}

bool malformed_suffix(Interpreter& st, const OperandNode& node) {
  if (node.tail != Tail::kMiddleNoComma) return false;
  out(st, messages::kMiddleCopySyntaxError);
  return copy_failed(st, node.tail);
}

bool copy_failed(Interpreter& st, OperandNode::Tail tail) {
  const char* which = tail == Tail::kLeft ? "Left" : tail == Tail::kRight ? "Right" : "Middle";
  outf(st, messages::kCopySyntaxError, which, -1L);
  return false;
}

char* eval_alpha(Interpreter& st, CodeView code, std::uint32_t at, ResultBlock& block, EvalFault& fault) {
  std::size_t length = 0;
  return eval_alpha(st, code, at, block, length, fault);
}

char* eval_alpha(Interpreter& st, CodeView code, std::uint32_t at, ResultBlock& block, std::size_t& length,
                 EvalFault& fault) {
  const OperandNode& node = code.nodes[at];
  if (node.tail == Tail::kConcatenate)
    return concatenate<false>(st, code, at, block.data(), kValueMax, length, fault) ? block.data() : nullptr;
  TextSpan value;
  if (!piece_value<false>(st, code, node, value)) return nullptr;
  if (is_whole_register(st, code, node)) {
    length = value.length;
    return st.regs.str[node.index].data();
  }
  return set_block(block, value.at, value.length, length);
}

FieldStore put_field(Interpreter& st, CodeView code, std::uint32_t at, const char* value, bool make_current) {
  std::int64_t record = 0;
  RecordFile* named = field_record(st, code, code.nodes[at], record);
  if (named == nullptr) return FieldStore::kNothing;
  RecordFile& file = *named;
  if (!file.holds(record) || !file.is_open()) return FieldStore::kNothing;
  if (!write_record(st, file, record, value, std::strlen(value))) return FieldStore::kWriteFailed;
  if (make_current) file.rec_pos = static_cast<std::int32_t>(record);
  return FieldStore::kStored;
}

namespace {

bool is_plain_count(const CountCode& count) {
  return count.kind == CountCode::Kind::kLiteral || count.kind == CountCode::Kind::kRegister;
}

bool is_plain_number(const OperandNode& node) {
  return (node.kind == Kind::kNumRegister || node.kind == Kind::kNumLiteral) && node.tail == Tail::kEnd;
}

// Whether a plain piece's copy may fail when run: a count in a register may
// read -1, and a count in digits may be -1 (digits wrap).
bool may_fail(CodeView code, const OperandNode& node) {
  if (node.tail != Tail::kLeft && node.tail != Tail::kMiddle && node.tail != Tail::kRight) return false;
  CountCode count = copy_count(code, node);
  if (count.kind == CountCode::Kind::kRegister || count.value == -1) return true;
  if (node.tail != Tail::kMiddle) return false;
  CountCode start = copy_start(code, node);
  return start.kind == CountCode::Kind::kRegister || start.value == -1;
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

bool is_plain_text(CodeView code, std::uint32_t at) {
  for (bool first = true;; first = false) {
    const OperandNode& node = code.nodes[at];
    if (!first && is_plain_number(node)) return true;
    if (!is_plain_piece(code, node)) return false;
    if (node.tail != Tail::kConcatenate) return true;
    at = node.next;
  }
}

bool writes_in_place(CodeView code, std::uint32_t at, std::uint8_t target) {
  for (;;) {
    const OperandNode& node = code.nodes[at];
    if (node.tail != Tail::kConcatenate) return true;
    const OperandNode& next = code.nodes[node.next];
    if ((next.kind == Kind::kStrRegister && next.index == target) || may_fail(code, next)) return false;
    at = node.next;
  }
}

}  // namespace zqt
