// Reading and writing single records of an open record file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "records/record_table.h"

namespace zqt {

// Reads record `record` into the file's record buffer with one positioned
// read; bytes beyond the end of the file read as NUL. Returns the record's
// text: the bytes up to the first NUL, at most RecLen of them and never more
// than kRecordReadMax (not NUL-terminated: use the length).
std::size_t read_record(Files& files, RecordFile& file, std::int64_t record);

// Writes `count` bytes at the start of record `record`, never more than
// RecLen of them.
void write_record(Files& files, const RecordFile& file, std::int64_t record, const char* bytes,
                  std::size_t count);

// Byte offset of a record.
inline std::uint64_t record_offset(const RecordFile& file, std::int64_t record) {
  return static_cast<std::uint64_t>(record) * file.rec_len;
}

}  // namespace zqt
