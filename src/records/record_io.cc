/*
 * Moves record bytes between an open record file and memory with reads and writes at offsets
 * computed from the record number. Reading fills the file's own buffer and hands back only a
 * length, so a later read overwrites the text of an earlier one. Both writing functions report
 * through write_failed(), which sets the flag that ends the run, while a failed read only gives a
 * notice.
 */
#include "records/record_io.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>

#include "diagnostics/run_events.h"
#include "diagnostics/trace.h"
#include "engine/console_out.h"

namespace zqt {
namespace {

// Zero bytes for clearing records, written in chunks of up to this size.
constexpr std::size_t kZeroChunk = 65536;
const char kZeros[kZeroChunk] = {};

// Says which records a failed write leaves unwritten, and why; the run ends
// after the command.
void write_failed(Interpreter& st, const RecordFile& file, const char* what) {
  st.show_current_line();  // the abort message shows the line that failed
  st.platform.console.notice(
      format("%s: %s: %s", file.file_name.c_str(), what, st.platform.files.last_error()).c_str());
  st.record_write_failed = true;
}

}  // namespace

std::size_t read_record(Interpreter& st, RecordFile& file, std::int64_t record) {
  std::size_t len = file.read_length();
  if (len == 0) return 0;
  // The buffer only grows and can be longer than len, so the steps below go by len and not by its
  // size.
  if (file.rec_data.size() < len) file.rec_data.resize(len);
  std::int64_t got =
      st.platform.files.read_at(file.handle, file.rec_data.data(), len, record_offset(file, record));
  if (tracing(st)) [[unlikely]]
    trace_record(st, file, record, false);
  if (got < 0) {
    st.platform.console.notice(format("%s: record %" PRId64 " could not be read: %s", file.file_name.c_str(),
                                      record, st.platform.files.last_error())
                                   .c_str());
  }
  std::size_t filled = got > 0 ? static_cast<std::size_t>(got) : 0;
  // Clears what an earlier record left in the buffer: with a length of 8 and 3 bytes read, bytes 3
  // to 7 become NUL. After a failed read that is the whole record, so the length returned is 0.
  std::fill(file.rec_data.begin() + static_cast<std::ptrdiff_t>(filled),
            file.rec_data.begin() + static_cast<std::ptrdiff_t>(len), '\0');
  const void* nul = std::memchr(file.rec_data.data(), '\0', len);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - file.rec_data.data()) : len;
}

bool write_record(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                  std::size_t count) {
  std::size_t n = std::min<std::size_t>(count, file.rec_len);
  // A short write counts as a failure; zero bytes count as written without a call.
  if (n == 0 || st.platform.files.write_at(file.handle, bytes, n, record_offset(file, record)) ==
                    static_cast<std::int64_t>(n)) {
    log_record_write(st, file, record, bytes, n);
    if (tracing(st)) [[unlikely]]
      trace_record(st, file, record, true);
    return true;
  }
  write_failed(st, file, format("record %" PRId64 " not written", record).c_str());
  return false;
}

bool write_zeros(Interpreter& st, const RecordFile& file, std::uint64_t offset, std::uint64_t bytes) {
  while (bytes > 0) {
    std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kZeroChunk, bytes));
    if (st.platform.files.write_at(file.handle, kZeros, chunk, offset) != static_cast<std::int64_t>(chunk)) {
      // The record in which the failed chunk starts, perhaps partly cleared already: with 100-byte
      // records, offset 65536 gives 655. The test avoids a division by zero.
      std::uint64_t first = file.rec_len > 0 ? offset / file.rec_len : 0;
      write_failed(st, file,
                   format("records %" PRIu64 " to %u not cleared", first, file.num_rec - 1).c_str());
      return false;
    }
    offset += chunk;
    bytes -= chunk;
  }
  return true;
}

}  // namespace zqt
