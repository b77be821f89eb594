// Notes on standard error where a run goes wrong without an error: a receive
// that timed out although its reply's line end came, a record file the run
// created empty and then read. Each is told once, as "SCRIPT:LINE: note:"
// lines like the diagnostics of a run's end, and in the transcript.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/interpreter.h"
#include "core/run_events.h"

namespace zqt {

class Transcript;

class RunHints final : public RunEvents {
 public:
  explicit RunHints(Transcript* transcript) : transcript_(transcript) {}

  void receive_passed_line_feed(Interpreter& st, std::string_view received, bool more) override;
  void new_file_read(Interpreter& st, const RecordFile& file) override;
  void run_ended(Interpreter& st, int status) override;
  void run_stopped(Interpreter& st, int signal) override;

 private:
  // Writes the note now, or, on the screen the script writes to, once the
  // run is over (it would tear the screen apart).
  void tell(Interpreter& st, const std::string& text);
  void tell_held(Interpreter& st);

  Transcript* transcript_;
  bool line_feed_told_ = false;
  std::vector<std::string> new_files_told_;
  std::vector<std::string> held_;
};

// The note's text for a receive that timed out although `received` (the
// first bytes that came; `more`: more came) held an LF.
std::string line_feed_hint(std::string_view received, bool more);

// The note's text for a record file this run created empty and then read.
std::string new_file_hint(std::string_view file_name);

}  // namespace zqt
