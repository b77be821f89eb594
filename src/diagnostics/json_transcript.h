// --log-format jsonl: the transcript as JSON Lines, one object an event. It
// observes the run's events beside (in place of) the text transcript's
// observer, and takes the keyboard and port traffic from the logged devices.
//
// Every object starts with "ms" (milliseconds since the start), "time" (the
// wall-clock time, ISO 8601 UTC with milliseconds) and "kind"; the first is
// the header ("start"), the last the end ("end") with the exit status.
// docs/diagnostics.md lists each kind and its fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "core/interpreter.h"
#include "core/run_events.h"
#include "diagnostics/traffic_log.h"
#include "diagnostics/transcript.h"

namespace zqt {

class JsonTranscript final : public RunEvents, public TrafficLog {
 public:
  // Writes through `file` (opened by the caller) as JSON Lines.
  JsonTranscript(Transcript& file, Clock& clock);

  // The header: the version, the command line, the port and the settings.
  // `port` is the port SPEC in use ("" for the default device).
  void started(const Options& options, std::string_view port);
  // Start-up: the script read, the keystroke script read, a notice (a file
  // that cannot be read), a run that could not start.
  void script_loaded(std::string_view path, std::size_t bytes, std::size_t labels);
  void keystrokes_loaded(std::string_view path);
  void notice(std::string_view text);
  void could_not_start(int status = 2);

  void key(std::string_view name, bool ended) override;
  void sent(std::string_view port, std::string_view bytes) override;
  void received(std::string_view port, std::string_view bytes) override;
  void port_opened(std::string_view port, std::string_view device) override;
  void port_closed(std::string_view port) override;
  void port_failed(std::string_view port, std::string_view step, std::string_view reason) override;
  void not_sent(std::string_view port, std::string_view bytes, bool failed, std::string_view reason) override;
  void lost_after_sending(std::string_view port, std::size_t bytes, std::string_view reason) override;
  void port_notice(std::string_view text) override;
  void port_lost(std::string_view port, std::string_view text) override;

  void record_written(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                      std::size_t count) override;
  void keystroke_entry_taken(Interpreter& st, const char* entry) override;
  void receive_ended(Interpreter& st, const char* how) override;
  void run_ending(Interpreter& st, const Outcome& outcome) override;
  void run_ended(Interpreter& st, int status) override;
  void run_stopped(Interpreter& st, int signal) override;

 private:
  // Starts an object of `kind` in line_, with its times.
  void begin(const char* kind);
  void text(const char* key, std::string_view value);
  void number(const char* key, std::int64_t value);
  void flag(const char* key, bool value);
  void finish();  // closes the object and writes it

  Transcript& file_;
  std::int64_t wall_start_ms_;
  std::string line_;
  std::string outcome_;  // the fields run_ending found, written with the end
};

// "2026-12-17T17:50:01.123Z" for milliseconds since 1970-01-01 UTC.
std::string iso8601_utc(std::int64_t ms);

}  // namespace zqt
