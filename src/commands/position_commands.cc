// The file position command "H" (position form and find record location
// form), the record write command "R" and the lookup record command "L".
#include <algorithm>
#include <cstring>

#include "commands/commands.h"
#include "commands/position_parse.h"
#include "core/console_out.h"
#include "language/operand.h"
#include "language/run_messages.h"
#include "values/count_value.h"
#include "values/record_io.h"
#include "values/text_value.h"

namespace zqt {
namespace {

Outcome file_not_open(Interpreter& st) { return Outcome::abort(format(messages::kFileNotOpen, st.line())); }

Outcome syntax_error(Interpreter& st) {
  return Outcome::abort(format(messages::kPositionSyntaxError, st.line()));
}

// Makes records `from` .. NumRec-1 zero records: as many bytes as one write
// per record would put there, in few large writes. False when a write failed.
bool clear_records(Interpreter& st, RecordFile& file, std::int32_t from) {
  if (st.tracing) [[unlikely]]
    st.events->records_cleared(st, file, from);
  std::fill(file.rec_data.begin(), file.rec_data.end(), '\0');
  std::uint64_t bytes =
      static_cast<std::uint64_t>(file.num_rec - static_cast<std::uint32_t>(from)) * file.rec_len;
  return write_zeros(st, file, record_offset(file, from), bytes);
}

Outcome set_position(Interpreter& st, const FilePositionCode& code) {
  switch (code.kind) {
    case PositionLine::Kind::kSyntaxError:
      return syntax_error(st);
    case PositionLine::Kind::kNothing:
      return Outcome::next();
    case PositionLine::Kind::kInvalidType:
      return Outcome::abort(format(messages::kInvalidType, st.line()));
    case PositionLine::Kind::kNumeric:
      break;
  }
  std::int32_t position = 0;
  if (!eval_count(st, code.count, position)) return syntax_error(st);
  RecordFile& file = st.records[code.index];
  if (!file.is_open()) return file_not_open(st);
  file.rec_pos = position;
  // A negative position lies before every record: nothing is cleared.
  if (position >= 0 && static_cast<std::uint32_t>(position) < file.num_rec) {
    if (!clear_records(st, file, position)) return record_write_failure(st);
  }
  return Outcome::next();
}

Outcome find_record_location(Interpreter& st, const FilePositionCode& code, CodeView view) {
  std::int32_t hold = 0;
  EvalFault fault;
  std::int32_t* target = eval_numeric(st, view, code.left, hold, fault);
  if (target == nullptr) {
    if (fault) return fatal_outcome(fault);
    return Outcome::short_abort(format(messages::kInvalidFindRegister, static_cast<int>(code.left_length),
                                       view.text + code.left_text));
  }
  if (!code.field_named) {
    return Outcome::abort(format(messages::kFindSyntaxError, st.line()));
  }
  // The field's text is what the evaluation left in the block, whether or not
  // it yielded a value: nothing (0) when the file is not open.
  ResultBlock block{};
  if (eval_alpha(st, view, code.right, block, fault) == nullptr && fault) return fatal_outcome(fault);
  *target = leading_number(block.data(), block.size());
  return Outcome::next();
}

}  // namespace

Outcome run_file_position(Interpreter& st, const FilePositionCode& code, CodeView view) {
  return code.find ? find_record_location(st, code, view) : set_position(st, code);
}

Outcome run_record_write(Interpreter& st, const RecordWriteLine& parsed) {
  switch (parsed.kind) {
    case RecordWriteLine::Kind::kNothing:
      return Outcome::next();
    case RecordWriteLine::Kind::kDefaultValue:
      return Outcome::short_abort(messages::kDefaultValueRecordMissing);
    case RecordWriteLine::Kind::kRegister:
      return Outcome::short_abort(messages::kRegisterRecordMissing);
    case RecordWriteLine::Kind::kWrite:
      break;
  }
  RecordFile& file = st.records[static_cast<std::size_t>(parsed.index)];
  if (!file.is_open()) return file_not_open(st);
  // A negative position addresses no place in the file.
  if (file.rec_pos < 0) return syntax_error(st);
  std::int32_t record = file.rec_pos;
  file.rec_pos = static_cast<std::int32_t>(static_cast<std::uint32_t>(record) + 1u);
  // $0 and its NUL, cut to the record: a write never reaches the next record.
  const StrRegister& text = st.regs.str[0];
  if (!write_record(st, file, record, text.data(), text_length(text) + 1)) return record_write_failure(st);
  return Outcome::next();
}

}  // namespace zqt
