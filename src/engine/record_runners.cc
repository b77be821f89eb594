#include "engine/record_runners.h"

#include <cstring>

#include "engine/runner_links.h"
#include "records/record_io.h"

namespace zqt {
namespace {

// A failed write ends the run after its line (see run_ends); out of line, so
// that the runner needs no room for an outcome.
[[gnu::noinline]] DecodedLine* write_failed(Interpreter& st) { return stop_with(st, Outcome::next()); }

// "R" and a file letter: $0 and its NUL become the current record, and the
// record after it the current one. A file not open and a negative position
// are the handler's messages.
DecodedLine* run_record_write(Interpreter& st, DecodedLine& line) {
  RecordFile& file = st.records[static_cast<std::size_t>(line.parts.record_write.index)];
  std::int32_t record = file.rec_pos;
  if (!file.is_open() || record < 0) [[unlikely]]
    return run_general(st, line);
  file.rec_pos = static_cast<std::int32_t>(static_cast<std::uint32_t>(record) + 1u);
  st.current = &line;  // the text a failed write's message shows
  const char* text = st.regs.str[0].data();
  if (!write_record(st, file, record, text, ::strnlen(text, kStrRegMaxLen) + 1)) [[unlikely]]
    return write_failed(st);
  return following(st, line);
}

// The field's record is read into the file's record buffer, as every read
// of a field is, and its text copied into the register. A record outside
// the file (its end marker) and a file not open go the general way: nothing
// has been read or changed by then.
template <FieldRead::From kFrom>
DecodedLine* run_field_read(Interpreter& st, DecodedLine& line) {
  const FieldRead& field = line.parts.field;
  RecordFile& file = st.records[field.file];
  std::int64_t record = file.rec_pos;
  if constexpr (kFrom == FieldRead::From::kLiteral) record = field.number;
  if constexpr (kFrom == FieldRead::From::kRegister) {
    std::int32_t number = st.regs.num[static_cast<std::size_t>(field.number)];
    if (number != -1) record = number;  // -1: no number, the current record
  }
  if (!file.holds(record) || !file.is_open()) [[unlikely]]
    return run_define_line(st, line);
  st.current = &line;  // the text a trace or message shows
  std::size_t length = read_record(st, file, record);
  assign_text(st.regs.str[field.target], file.rec_data.data(), length);
  return following(st, line);
}

bool choose_record_write(DecodedLine& line) {
  if (line.kind != LineKind::kGeneral || line.command != 'R' ||
      line.parts.record_write.kind != RecordWriteLine::Kind::kWrite)
    return false;
  line.run = run_record_write;
  return true;
}

bool choose_field_read(DecodedLine& line) {
  const AssignmentCode& code = line.parts.assign;
  if (line.kind != LineKind::kDefine || !code.split || code.target_type != ValueType::kAlpha ||
      code.source_type != ValueType::kAlpha || !code.target_is_plain_register)
    return false;
  const OperandNode& source = line.code.nodes[code.source];
  if (source.kind != OperandNode::Kind::kField || source.tail != OperandNode::Tail::kEnd) return false;
  FieldRead field;
  field.target = line.code.nodes[code.target].index;
  field.file = source.index;
  field.number = source.record.value;
  if (!source.has_record || (source.record.kind == CountCode::Kind::kLiteral && source.record.value == -1)) {
    line.run = run_field_read<FieldRead::From::kCurrent>;
  } else if (source.record.kind == CountCode::Kind::kLiteral) {
    line.run = run_field_read<FieldRead::From::kLiteral>;
  } else if (source.record.kind == CountCode::Kind::kRegister) {
    line.run = run_field_read<FieldRead::From::kRegister>;
  } else {
    return false;  // a malformed number has its message from the general runner
  }
  line.parts.field = field;
  return true;
}

}  // namespace

bool choose_record_runner(DecodedLine& line) { return choose_record_write(line) || choose_field_read(line); }

}  // namespace zqt
