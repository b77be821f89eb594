/*
 * Does the less common work around record reads and writes: the tracing, notices, NUL filling and
 * syncing that the inline functions hand over, and the clearing of many records with zeros. A
 * failed write or sync prints a notice with the platform's last error and comes back as false;
 * record_write_failure builds the outcome that ends the run. The marks new_unwritten and unsynced
 * in the RecordFile carry state from one call to the next.
 */
#include "values/record_io.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>

#include "core/console_out.h"
#include "language/run_messages.h"

namespace zqt {
namespace {

// Zero bytes for clearing records, written in chunks of up to this size.
constexpr std::size_t kZeroChunk = 65536;
const char kZeros[kZeroChunk] = {};

// Says which records a failed write leaves unwritten, and why.
void write_failed(Interpreter& st, const RecordFile& file, const char* what) {
  st.platform.console.notice(
      format("%s: %s: %s", file.file_name.c_str(), what, st.platform.files.last_error()).c_str());
}

}  // namespace

void finish_record_read(Interpreter& st, RecordFile& file, std::int64_t record, std::int64_t got,
                        std::size_t len) {
  if (st.tracing) [[unlikely]]
    st.events->record_read(st, file, record);
  if (file.new_unwritten) {
    // Cleared so that later reads of this file are not told as its first.
    file.new_unwritten = false;
    st.events->new_file_read(st, file);
  }
  if (got < 0) {
    st.platform.console.notice(format("%s: record %" PRId64 " could not be read: %s", file.file_name.c_str(),
                                      record, st.platform.files.last_error())
                                   .c_str());
  }
  // The buffer may still hold an earlier record: with len 80 and got 30, bytes 30 to 79 become
  // NUL. After a failed read all 80 do, so the record reads as empty.
  std::size_t filled = got > 0 ? static_cast<std::size_t>(got) : 0;
  std::fill(file.rec_data.begin() + static_cast<std::ptrdiff_t>(filled),
            file.rec_data.begin() + static_cast<std::ptrdiff_t>(len), '\0');
}

void read_written_field(Interpreter& st, RecordFile& file, std::int64_t record) {
  // Must outlive the read: it hides new_unwritten from finish_record_read, and its destructor puts
  // the mark back.
  WrittenFieldRead target(file);
  (void)read_record(st, file, record);
}

bool note_record_write(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                       std::size_t count) {
  // Told before the sync, so observers also hear of a write whose sync then fails.
  st.events->record_written(st, file, record, bytes, count);
  if (st.options.sync && !st.platform.files.sync(file.handle)) {
    write_failed(st, file, format("record %" PRId64 " not put on the disk", record).c_str());
    return false;
  }
  return true;
}

bool record_not_written(Interpreter& st, const RecordFile& file, std::int64_t record) {
  write_failed(st, file, format("record %" PRId64 " not written", record).c_str());
  return false;
}

Outcome record_write_failure(Interpreter& st) {
  return Outcome::record_write_failed(format(messages::kFileWriteError, st.line()));
}

bool write_zeros(Interpreter& st, RecordFile& file, std::uint64_t offset, std::uint64_t bytes) {
  // Set before the first step that can fail, as a clear that stops halfway has still changed the
  // file.
  file.unsynced = true;
  // A clear that makes the file longer takes the space first, as creating
  // it does: a size the disk cannot hold fails before any byte is written.
  if (bytes > 0 && !st.platform.files.extend(file.handle, offset + bytes)) {
    std::uint64_t first = file.rec_len > 0 ? offset / file.rec_len : 0;
    write_failed(st, file, format("records %" PRIu64 " to %u not cleared", first, file.num_rec - 1).c_str());
    return false;
  }
  while (bytes > 0) {
    std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kZeroChunk, bytes));
    if (st.platform.files.write_at(file.handle, kZeros, chunk, offset) != static_cast<std::int64_t>(chunk)) {
      // offset has moved past the finished chunks: with 100-byte records and one chunk done from
      // 0, 65536 / 100 gives 655, the first record not fully cleared.
      std::uint64_t first = file.rec_len > 0 ? offset / file.rec_len : 0;
      write_failed(st, file,
                   format("records %" PRIu64 " to %u not cleared", first, file.num_rec - 1).c_str());
      return false;
    }
    offset += chunk;
    bytes -= chunk;
  }
  if (st.options.sync && !st.platform.files.sync(file.handle)) {
    write_failed(st, file, "cleared records not put on the disk");
    return false;
  }
  return true;
}

}  // namespace zqt
