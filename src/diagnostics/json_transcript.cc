/*
 * Builds one JSON object per event as text in line_ and hands it to the transcript. An event
 * method calls begin(), which starts the object with its times and kind, adds fields through
 * text(), number() and flag(), then calls finish() to close and write it. All of them share line_,
 * so one object must be finished before the next begins. run_ending() is the exception: it writes
 * nothing and leaves its fields in outcome_, which run_ended() puts into the closing object.
 */
#include "diagnostics/json_transcript.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "diagnostics/run_end.h"
#include "engine/exit_status.h"
#include "language/json_text.h"

namespace zqt {
namespace {

// kContinue and kEnd share one name, so the log does not tell them apart. The return after the
// switch covers a value outside the enumeration.
const char* outcome_name(const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::kContinue:
    case Outcome::Kind::kEnd:
      return "end";
    case Outcome::Kind::kAbort:
      return "abort";
    case Outcome::Kind::kShortAbort:
      return "short abort";
    case Outcome::Kind::kInputEnded:
      return "input ended";
    case Outcome::Kind::kFatal:
      return "fatal error";
  }
  return "end";
}

}  // namespace

// Splits the count into whole seconds for the calendar fields and a remainder for the fraction:
// 1500 gives "1970-01-01T00:00:01.500Z".
std::string iso8601_utc(std::int64_t ms) {
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  // Seven int fields of at most 11 characters, seven separators and the NUL need 85 bytes at
  // worst, so no value is cut off.
  char text[96];
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>((ms % 1000 + 1000) % 1000));
  return text;
}

// Works back to the wall-clock time at which elapsed_ms() was 0. With a clock at 10000 and 40 ms
// elapsed the start is 9960, and an event at 100 ms is stamped 10060. The clock is not read again,
// so "ms" and "time" stay in step even if the system time is changed during the run.
JsonTranscript::JsonTranscript(Transcript& file, Clock& clock)
    : file_(file), wall_start_ms_(clock.wall_clock_ms() - static_cast<std::int64_t>(file.elapsed_ms())) {}

// Assigns line_ instead of appending, which drops what the previous object left there. The elapsed
// time is read once so that both time fields describe the same moment. The object stays open until
// finish().
void JsonTranscript::begin(const char* kind) {
  std::uint64_t ms = file_.elapsed_ms();
  line_ = "{\"ms\":" + std::to_string(ms) + ",\"time\":\"" +
          iso8601_utc(wall_start_ms_ + static_cast<std::int64_t>(ms)) + "\"";
  text("kind", kind);
}

// The leading comma relies on a field already being there, which begin() provides. The key is
// copied as it is, so it must need no JSON escaping; only the value goes through
// append_json_string().
void JsonTranscript::text(const char* key, std::string_view value) {
  line_ += ",\"";
  line_ += key;
  line_ += "\":";
  append_json_string(line_, value);
}

void JsonTranscript::number(const char* key, std::int64_t value) {
  line_ += ",\"";
  line_ += key;
  line_ += "\":" + std::to_string(value);
}

void JsonTranscript::flag(const char* key, bool value) {
  line_ += ",\"";
  line_ += key;
  line_ += value ? "\":true" : "\":false";
}

// line_ keeps its text after the write; the next begin() or run_ending() replaces it.
void JsonTranscript::finish() {
  line_ += '}';
  file_.line(line_);
}

void JsonTranscript::started(const Options& options, std::string_view port) {
  begin("start");
  text("version", version_text());
  // The array is put together by hand because text() can only write a single string under a key.
  line_ += ",\"command\":[";
  for (std::size_t i = 0; i < options.command_line.size(); ++i) {
    if (i > 0) line_ += ',';
    append_json_string(line_, options.command_line[i]);
  }
  line_ += ']';
  // Options left empty are logged as the value named here, so a reader of the header need not know
  // the defaults.
  text("directory", options.directory.empty() ? "." : options.directory);
  text("script", options.positional.empty() ? "" : options.positional[0]);
  // The keystroke script is the third positional argument, so the size is checked before it is
  // indexed.
  text("keystrokes", options.positional.size() >= 3 ? options.positional[2] : "");
  text("port", port);
  text("line", options.line.empty() ? "9600,8N1,xonxoff" : options.line);
  number("rx_timeout_s", options.rx_timeout_s);
  flag("crlf", options.crlf);
  // The option is stored in the negative, while the log field is positive.
  flag("status", !options.no_status);
  flag("trace", options.trace);
  finish();
}

void JsonTranscript::script_loaded(std::string_view path, std::size_t bytes, std::size_t labels) {
  begin("script");
  text("path", path);
  number("bytes", static_cast<std::int64_t>(bytes));
  number("labels", static_cast<std::int64_t>(labels));
  finish();
}

void JsonTranscript::keystrokes_loaded(std::string_view path) {
  begin("keystrokes");
  text("path", path);
  finish();
}

void JsonTranscript::notice(std::string_view message) {
  begin("notice");
  text("text", message);
  finish();
}

// Uses the same "end" kind as a finished run, so a reader finds the exit status in the same place
// either way.
void JsonTranscript::could_not_start(int status) {
  begin("end");
  text("outcome", "could not start");
  number("status", status);
  finish();
}

// At the end of input there is no key to name, so "ended" takes the place of "key" and `name` is
// ignored.
void JsonTranscript::key(std::string_view name, bool ended) {
  begin("key");
  if (ended) {
    flag("ended", true);
  } else {
    text("key", name);
  }
  finish();
}

void JsonTranscript::sent(std::string_view port, std::string_view bytes) {
  begin("tx");
  text("port", port);
  text("bytes", bytes);
  finish();
}

void JsonTranscript::received(std::string_view port, std::string_view bytes) {
  begin("rx");
  text("port", port);
  text("bytes", bytes);
  finish();
}

void JsonTranscript::port_opened(std::string_view port, std::string_view device) {
  begin("port");
  text("port", port);
  text("action", "opened");
  text("device", device);
  finish();
}

void JsonTranscript::port_closed(std::string_view port) {
  begin("port");
  text("port", port);
  text("action", "closed");
  finish();
}

// The step becomes part of the action, as in "open failed". The reason is written even when it is
// empty.
void JsonTranscript::port_failed(std::string_view port, std::string_view step, std::string_view reason) {
  begin("port");
  text("port", port);
  text("action", std::string(step) + " failed");
  text("reason", reason);
  finish();
}

void JsonTranscript::not_sent(std::string_view port, std::string_view bytes, bool failed,
                              std::string_view reason) {
  begin("not_sent");
  text("port", port);
  text("bytes", bytes);
  text("why", failed ? "failed" : "dropped");
  text("reason", reason);
  finish();
}

void JsonTranscript::lost_after_sending(std::string_view port, std::size_t bytes, std::string_view reason) {
  begin("lost");
  text("port", port);
  number("bytes", static_cast<std::int64_t>(bytes));
  text("reason", reason);
  finish();
}

void JsonTranscript::port_notice(std::string_view message) {
  begin("notice");
  text("text", message);
  finish();
}

void JsonTranscript::port_lost(std::string_view port, std::string_view message) {
  begin("port");
  text("port", port);
  text("action", "lost");
  text("reason", message);
  finish();
}

void JsonTranscript::record_written(Interpreter&, const RecordFile& file, std::int64_t record,
                                    const char* bytes, std::size_t count) {
  begin("record");
  text("file", file.file_name);
  number("record", record);
  // Stops at the first NUL, but never looks beyond the smaller of the two lengths: with count 80,
  // rec_len 64 and a NUL at index 10, 10 bytes are shown.
  std::size_t shown = ::strnlen(bytes, count < file.rec_len ? count : file.rec_len);
  text("text", std::string_view(bytes, shown));
  finish();
}

void JsonTranscript::keystroke_entry_taken(Interpreter&, const char* entry) {
  begin("keystroke_entry");
  text("text", entry);
  finish();
}

void JsonTranscript::receive_ended(Interpreter& st, const char* how) {
  begin("receive");
  text("how", how);
  text("text", st.regs.str[0].data());
  finish();
}

// Borrows line_ as a buffer without begin() or finish(), so the saved fields start with a comma
// and can be appended directly to an open object.
void JsonTranscript::run_ending(Interpreter& st, const Outcome& outcome) {
  // Written with the end, so that the last object tells the whole outcome.
  line_.clear();
  text("outcome", outcome_name(outcome));
  // Only an error has a message and a place in the script; a plain end saves just its outcome.
  if (outcome.kind != Outcome::Kind::kContinue && outcome.kind != Outcome::Kind::kEnd) {
    text("message", plain_text(outcome.message));
    text("script", script_name(st));
    number("line", static_cast<std::int64_t>(line_number(st, st.line_start)));
    // The field is left out when the line comes before every label line.
    if (std::optional<Label> label = owning_label(st, st.line_start)) text("label", label->name.data());
    flag("past_last_line", ran_past_end(st));
  }
  outcome_ = line_;
}

void JsonTranscript::run_ended(Interpreter&, int status) {
  begin("end");
  // Without saved fields the outcome is written as a plain "end", so the field is present either
  // way.
  line_ += outcome_.empty() ? ",\"outcome\":\"end\"" : outcome_;
  number("status", status);
  finish();
}

void JsonTranscript::run_stopped(Interpreter&, int signal) {
  begin("end");
  text("outcome", "stopped");
  number("signal", signal);
  // Follows the shell convention for a run ended by a signal: signal 2 gives status 130.
  number("status", 128 + signal);
  finish();
}

}  // namespace zqt
