/*
 * Formats three kinds of transcript line and writes them through st.transcript without testing it,
 * so a caller must have found it non-null first, as the inline wrappers in the header do.
 */
#include "diagnostics/run_events.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "diagnostics/transcript.h"

namespace zqt {

void write_keystroke_entry_event(Interpreter& st, const char* entry) {
  st.transcript->event("keystroke script entry \"" + c_escaped(entry) + "\"");
}

void write_receive_end_event(Interpreter& st, const char* how) {
  st.transcript->event(std::string("receive ends: ") + how + ", $0 = \"" + c_escaped(st.regs.str[0].data()) +
                       "\"");
}

void write_record_event(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                        std::size_t count) {
  // The text stops at the first NUL, at count or at rec_len, whichever comes first: count 80, a
  // NUL at 50 and rec_len 32 show 32 bytes.
  std::size_t shown = std::min<std::size_t>(::strnlen(bytes, count), file.rec_len);
  st.transcript->event("record write " + file.file_name + " record " + std::to_string(record) + ": \"" +
                       c_escaped(std::string_view(bytes, shown)) + "\"");
}

}  // namespace zqt
