// Transcript events that only a command knows about. Each costs one test
// when no transcript is kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/interpreter.h"
#include "records/record_table.h"

namespace zqt {

void write_keystroke_entry_event(Interpreter& st, const char* entry);
void write_receive_end_event(Interpreter& st, const char* how);
void write_record_event(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                        std::size_t count);

// A keystroke-script entry that a receive took.
inline void log_keystroke_entry(Interpreter& st, const char* entry) {
  if (st.transcript != nullptr) write_keystroke_entry_event(st, entry);
}
// How a receive ended ("CR", "time-out", "keyboard input ended"), with $0.
inline void log_receive_end(Interpreter& st, const char* how) {
  if (st.transcript != nullptr) write_receive_end_event(st, how);
}
// A record written: the file, the record number and the bytes.
inline void log_record_write(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                             std::size_t count) {
  if (st.transcript != nullptr) write_record_event(st, file, record, bytes, count);
}

}  // namespace zqt
