// Reading and writing single records of an open record file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/interpreter.h"
#include "records/record_table.h"

namespace zqt {

// Reads record `record` into the file's record buffer with one positioned
// read; bytes beyond the end of the file read as NUL. Returns the record's
// text: the bytes up to the first NUL, at most RecLen of them and never more
// than kRecordReadMax (not NUL-terminated: use the length). A read that fails
// reads as an empty record and is said on standard error.
std::size_t read_record(Interpreter& st, RecordFile& file, std::int64_t record);

// Writes `count` bytes at the start of record `record`, never more than
// RecLen of them. A write that fails is said on standard error and marks the
// run to end (Interpreter::record_write_failed); returns false then.
bool write_record(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                  std::size_t count);

// Writes `bytes` zero bytes from `offset` on, in few large writes, to clear
// records up to the file's last one; reports a failure as write_record() does.
bool write_zeros(Interpreter& st, const RecordFile& file, std::uint64_t offset, std::uint64_t bytes);

// Byte offset of a record.
inline std::uint64_t record_offset(const RecordFile& file, std::int64_t record) {
  return static_cast<std::uint64_t>(record) * file.rec_len;
}

}  // namespace zqt
