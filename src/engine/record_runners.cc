#include "engine/record_runners.h"

#include <cstring>

#include "engine/runner_links.h"
#include "values/record_io.h"

namespace zqt {
namespace {

using From = RecordField::From;

// A failed write ends the run; out of line, so that the runner needs no room
// for an outcome.
[[gnu::noinline]] DecodedLine* write_failed(Interpreter& st) {
  return stop_with(st, record_write_failure(st));
}

// "R" and a file letter: $0 and its NUL become the current record, and the
// record after it the current one. A file not open and a negative position
// are the handler's messages.
DecodedLine* run_record_write(Interpreter& st, DecodedLine& line) {
  RecordFile& file = st.records[static_cast<std::size_t>(line.part<RecordWriteLine>().index)];
  std::int32_t record = file.rec_pos;
  if (!file.is_open() || record < 0) [[unlikely]]
    return run_record_write_line(st, line);
  file.rec_pos = static_cast<std::int32_t>(static_cast<std::uint32_t>(record) + 1u);
  st.current = &line;  // the text a failed write's message shows
  const char* text = st.regs.str[0].data();
  if (!write_record(st, file, record, text, ::strnlen(text, kStrRegMaxLen) + 1)) [[unlikely]]
    return write_failed(st);
  return following(st, line);
}

// The record a field names.
template <From kFrom>
std::int64_t record_of(const Interpreter& st, const RecordField& field, const RecordFile& file) {
  if constexpr (kFrom == From::kLiteral) return field.number;
  if constexpr (kFrom == From::kRegister) {
    std::int32_t number = st.regs.num[static_cast<std::size_t>(field.number)];
    if (number != -1) return number;  // -1: no number, the current record
  }
  return file.rec_pos;
}

// "D$1 = A(#1)": the field's record is read into the file's record buffer,
// as every read of a field is, and its text copied into the register. A
// record outside the file (its end marker) and a file not open go the
// general way: nothing has been read or changed by then.
template <From kFrom>
DecodedLine* run_field_read(Interpreter& st, DecodedLine& line) {
  const RecordField& field = line.field();
  RecordFile& file = st.records[field.file];
  std::int64_t record = record_of<kFrom>(st, field, file);
  if (!file.holds(record) || !file.is_open()) [[unlikely]]
    return run_define_line(st, line);
  st.current = &line;  // the text a trace or message shows
  std::size_t length = read_record(st, file, record);
  assign_text(st.regs.str[field.text], file.rec_data.data(), length);
  return following(st, line);
}

// "DA(#1) = $1" or "DA(#1) = "TEXT"": the text without its NUL is written
// to the record, which becomes the current one; the record is not read first
// (read_written_field_if_traced).
template <From kFrom, bool kQuoted>
DecodedLine* run_field_write(Interpreter& st, DecodedLine& line) {
  const RecordField& field = line.field();
  RecordFile& file = st.records[field.file];
  std::int64_t record = record_of<kFrom>(st, field, file);
  if (!file.holds(record) || !file.is_open()) [[unlikely]]
    return run_define_line(st, line);
  st.current = &line;  // the text a trace or message shows
  read_written_field_if_traced(st, file, record);
  const char* text;
  std::size_t length;
  if constexpr (kQuoted) {
    const OperandNode& quoted = line.code().nodes[line.assign().source];
    std::string_view written = node_text(line.code(), quoted);
    text = written.data();
    length = ::strnlen(text, written.size());  // as long as its copy's C string
  } else {
    text = st.regs.str[field.text].data();
    length = std::strlen(text);
  }
  if (!write_record(st, file, record, text, length)) [[unlikely]]
    return write_failed(st);
  file.rec_pos = static_cast<std::int32_t>(record);
  return following(st, line);
}

bool choose_record_write(LineDraft& line) {
  if (line.kind != LineKind::kRecordWrite || line.parts.record_write.kind != RecordWriteLine::Kind::kWrite)
    return false;
  line.run = run_record_write;
  return true;
}

// A field with nothing after it and a record number that needs no message.
bool plain_field(const OperandNode& node, RecordField& field) {
  if (node.kind != OperandNode::Kind::kField || node.tail != OperandNode::Tail::kEnd) return false;
  field.file = node.index;
  CountCode record = node.record();
  field.number = record.value;
  if (!node.has_record() || (record.kind == CountCode::Kind::kLiteral && record.value == -1)) {
    field.from = From::kCurrent;
  } else if (record.kind == CountCode::Kind::kLiteral) {
    field.from = From::kLiteral;
  } else if (record.kind == CountCode::Kind::kRegister) {
    field.from = From::kRegister;
  } else {
    return false;  // a malformed number has its message from the general runner
  }
  return true;
}

template <template <From> class Runner>
DecodedLine::Run runner_for(From from) {
  switch (from) {
    case From::kLiteral:
      return Runner<From::kLiteral>::run;
    case From::kRegister:
      return Runner<From::kRegister>::run;
    case From::kCurrent:
      break;
  }
  return Runner<From::kCurrent>::run;
}

template <From kFrom>
struct Read {
  static constexpr DecodedLine::Run run = run_field_read<kFrom>;
};
template <From kFrom>
struct WriteRegister {
  static constexpr DecodedLine::Run run = run_field_write<kFrom, false>;
};
template <From kFrom>
struct WriteQuoted {
  static constexpr DecodedLine::Run run = run_field_write<kFrom, true>;
};

bool choose_field_define(LineDraft& line) {
  const AssignmentCode& code = line.parts.assign;
  if (line.kind != LineKind::kDefine || !code.split || code.target_type != ValueType::kAlpha ||
      code.source_type != ValueType::kAlpha)
    return false;
  const OperandNode& target = line.code.nodes[code.target];
  const OperandNode& source = line.code.nodes[code.source];
  RecordField field;
  if (code.target_is_plain_register && plain_field(source, field)) {
    field.text = target.index;
    line.parts.field = field;
    line.shape = LineShape::kField;
    line.run = runner_for<Read>(field.from);
    return true;
  }
  if (!code.target_is_field || !plain_field(target, field) || source.tail != OperandNode::Tail::kEnd)
    return false;
  if (source.kind == OperandNode::Kind::kStrRegister) {
    field.text = source.index;
    line.run = runner_for<WriteRegister>(field.from);
  } else if (source.kind == OperandNode::Kind::kStrLiteral) {
    line.run = runner_for<WriteQuoted>(field.from);
  } else {
    return false;
  }
  line.parts.field = field;
  line.shape = LineShape::kField;
  return true;
}

}  // namespace

bool choose_record_runner(LineDraft& line) { return choose_record_write(line) || choose_field_define(line); }

}  // namespace zqt
