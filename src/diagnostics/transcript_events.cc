/*
 * Turns interpreter events into transcript lines, one for each call. The handlers keep no state of
 * their own and hold the transcript by reference, so it must outlive this object. Whether the file
 * is open or has failed is left to Transcript, which drops the event in either case.
 */
#include "diagnostics/transcript_events.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "diagnostics/transcript.h"

namespace zqt {

void TranscriptEvents::keystroke_entry_taken(Interpreter&, const char* entry) {
  transcript_.event("keystroke script entry \"" + c_escaped(entry) + "\"");
}

void TranscriptEvents::receive_ended(Interpreter& st, const char* how) {
  transcript_.event(std::string("receive ends: ") + how + ", $0 = \"" + c_escaped(st.regs.str[0].data()) +
                    "\"");
}

void TranscriptEvents::record_written(Interpreter&, const RecordFile& file, std::int64_t record,
                                      const char* bytes, std::size_t count) {
  // Bytes after the first NUL are left out, and the text is never longer than the record: 40 bytes
  // without a NUL in a record of 32 show 32.
  std::size_t shown = std::min<std::size_t>(::strnlen(bytes, count), file.rec_len);
  transcript_.event("record write " + file.file_name + " record " + std::to_string(record) + ": \"" +
                    c_escaped(std::string_view(bytes, shown)) + "\"");
}

void TranscriptEvents::run_ended(Interpreter&, int status) {
  transcript_.eventf("end, exit status %d", status);
}

void TranscriptEvents::run_stopped(Interpreter&, int signal) {
  transcript_.eventf("end, stopped by signal %d", signal);
}

}  // namespace zqt
