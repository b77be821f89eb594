/*
 * Passes each event of a run on to a list of observers, one after another, and supplies a silent
 * observer for runs that nobody watches. Each override repeats its own call with the same
 * arguments, so the observers share the emitter's objects and texts. With an empty list an event
 * has no effect.
 */
#include "core/run_events.h"

namespace zqt {

// The use supplies the closing semicolon. The arguments are evaluated again for each observer, so
// they must be free of side effects, and none may be named `o`, which the loop variable would
// hide.
#define ZQT_FAN_OUT(call) \
  for (RunEvents * o : observers_) o->call

void EventFanOut::line_runs(Interpreter& st, std::size_t start) { ZQT_FAN_OUT(line_runs(st, start)); }
void EventFanOut::numbers_compared(Interpreter& st, std::int32_t left, std::int32_t right, bool truth) {
  ZQT_FAN_OUT(numbers_compared(st, left, right, truth));
}
void EventFanOut::texts_compared(Interpreter& st, const char* left, const char* right, bool pattern,
                                 std::size_t stop, bool truth) {
  ZQT_FAN_OUT(texts_compared(st, left, right, pattern, stop, truth));
}
void EventFanOut::register_stored(Interpreter& st, const StoredRegister& stored) {
  ZQT_FAN_OUT(register_stored(st, stored));
}
void EventFanOut::jumped(Interpreter& st, std::size_t target) { ZQT_FAN_OUT(jumped(st, target)); }
void EventFanOut::returned(Interpreter& st, std::size_t to) { ZQT_FAN_OUT(returned(st, to)); }
void EventFanOut::record_read(Interpreter& st, const RecordFile& file, std::int64_t record) {
  ZQT_FAN_OUT(record_read(st, file, record));
}
void EventFanOut::records_cleared(Interpreter& st, const RecordFile& file, std::int64_t from) {
  ZQT_FAN_OUT(records_cleared(st, file, from));
}
void EventFanOut::record_written(Interpreter& st, const RecordFile& file, std::int64_t record,
                                 const char* bytes, std::size_t count) {
  ZQT_FAN_OUT(record_written(st, file, record, bytes, count));
}
void EventFanOut::keystroke_entry_taken(Interpreter& st, const char* entry) {
  ZQT_FAN_OUT(keystroke_entry_taken(st, entry));
}
void EventFanOut::receive_ended(Interpreter& st, const char* how) { ZQT_FAN_OUT(receive_ended(st, how)); }
// Each observer gets its own copy of the view, but not of the characters behind it.
void EventFanOut::receive_passed_line_feed(Interpreter& st, std::string_view received, bool more) {
  ZQT_FAN_OUT(receive_passed_line_feed(st, received, more));
}
void EventFanOut::new_file_read(Interpreter& st, const RecordFile& file) {
  ZQT_FAN_OUT(new_file_read(st, file));
}
void EventFanOut::run_ending(Interpreter& st, const Outcome& outcome) {
  ZQT_FAN_OUT(run_ending(st, outcome));
}
void EventFanOut::run_ended(Interpreter& st, int status) { ZQT_FAN_OUT(run_ended(st, status)); }
void EventFanOut::run_stopped(Interpreter& st, int signal) { ZQT_FAN_OUT(run_stopped(st, signal)); }

#undef ZQT_FAN_OUT

RunEvents& no_events() {
  // Built on the first call, so it is ready whenever an Interpreter's initializer asks for it;
  // having no state, one object can serve them all.
  static RunEvents none;
  return none;
}

}  // namespace zqt
