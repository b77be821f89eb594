// Reading and writing single records of an open record file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/interpreter.h"
#include "core/record_table.h"

namespace zqt {

// Out of line, what a read that is traced or comes back short does besides
// (the trace, a failure's notice, NUL bytes for what was not read), and what
// a write that failed or is logged or traced does.
void finish_record_read(Interpreter& st, RecordFile& file, std::int64_t record, std::int64_t got,
                        std::size_t len);
bool record_not_written(Interpreter& st, const RecordFile& file, std::int64_t record);
// (With --sync it puts the record on the disk; false when that fails.)
bool note_record_write(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                       std::size_t count);

// Byte offset of a record.
inline std::uint64_t record_offset(const RecordFile& file, std::int64_t record) {
  return static_cast<std::uint64_t>(record) * file.rec_len;
}

// Reads record `record` into the file's record buffer with one positioned
// read; bytes beyond the end of the file read as NUL. Returns the record's
// text: the bytes up to the first NUL, at most RecLen of them and never more
// than kRecordReadMax (not NUL-terminated: use the length). A read that fails
// reads as an empty record and is said on standard error. The first read of
// a file the run created and has not written into is told to the observers.
// Loops read a record per line: inline, the whole record read with nothing
// traced costs one call to the platform.
inline std::size_t read_record(Interpreter& st, RecordFile& file, std::int64_t record) {
  std::size_t len = file.read_length();
  if (len == 0) return 0;
  if (file.rec_data.size() < len) [[unlikely]]
    file.rec_data.resize(len);
  char* data = file.rec_data.data();
  std::int64_t got = st.platform.files.read_at(file.handle, data, len, record_offset(file, record));
  if (got != static_cast<std::int64_t>(len) || st.tracing || file.new_unwritten) [[unlikely]]
    finish_record_read(st, file, record, got, len);
  const void* nul = std::memchr(data, '\0', len);
  return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : len;
}

// Writes `count` bytes at the start of record `record`, never more than
// RecLen of them. A write that fails is said on standard error and returns
// false: the command then ends the run with record_write_failure().
inline bool write_record(Interpreter& st, RecordFile& file, std::int64_t record, const char* bytes,
                         std::size_t count) {
  file.new_unwritten = false;
  file.unsynced = true;
  std::size_t n = count < file.rec_len ? count : file.rec_len;
  if (n != 0 && st.platform.files.write_at(file.handle, bytes, n, record_offset(file, record)) !=
                    static_cast<std::int64_t>(n)) [[unlikely]]
    return record_not_written(st, file, record);
  if (st.observed || st.options.sync) [[unlikely]]
    return note_record_write(st, file, record, bytes, n);
  return true;
}

// A define that writes a record field evaluates the field first, as it
// evaluates every operand, but needs none of the record's bytes: the write
// replaces as many bytes as its text has and leaves the others where they
// lie, in the file or beyond its end. So the record is not read, except in a
// traced run, whose trace shows the read of every field the line names.
// Call this where the field would be read; the write follows with
// write_record().
void read_written_field(Interpreter& st, RecordFile& file, std::int64_t record);
inline void read_written_field_if_traced(Interpreter& st, RecordFile& file, std::int64_t record) {
  if (st.tracing) [[unlikely]]
    read_written_field(st, file, record);
}

// A record field that a line writes and reads (a target with a suffix, or
// read_written_field() in a traced run): that read takes nothing the script
// uses, so it is not told as a read of a new file. Holds the file's mark
// aside while it lives.
class WrittenFieldRead {
 public:
  explicit WrittenFieldRead(RecordFile& file) : file_(file), new_unwritten_(file.new_unwritten) {
    file.new_unwritten = false;
  }
  ~WrittenFieldRead() { file_.new_unwritten = new_unwritten_; }
  WrittenFieldRead(const WrittenFieldRead&) = delete;
  WrittenFieldRead& operator=(const WrittenFieldRead&) = delete;

 private:
  RecordFile& file_;
  bool new_unwritten_;
};

// Writes `bytes` zero bytes from `offset` on, in few large writes, to clear
// records up to the file's last one; reports a failure as write_record() does.
bool write_zeros(Interpreter& st, RecordFile& file, std::uint64_t offset, std::uint64_t bytes);

// The outcome of a command whose record write failed: the run cannot keep
// its data, so it ends through the abort path with the current line.
Outcome record_write_failure(Interpreter& st);

}  // namespace zqt
