// How a run ended: the diagnostic lines for a script error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/interpreter.h"
#include "core/outcome.h"

namespace zqt {

class Transcript;

// Writes the diagnostic lines (on standard error and in the transcript, when
// there is one) for a run that the loop ended with an error: nothing for a
// plain end.
class RunEndReport final : public RunEvents {
 public:
  explicit RunEndReport(Transcript* transcript) : transcript_(transcript) {}
  void run_ending(Interpreter& st, const Outcome& outcome) override;

 private:
  Transcript* transcript_;
};

// One diagnostic line "SCRIPT:LINE: KIND: TEXT" (without a line end); the
// run and the static check write the same form.
std::string diagnostic_line(std::string_view script, std::size_t line, std::string_view kind,
                            std::string_view text);

// Writes one diagnostic line "SCRIPT:LINE: KIND: TEXT" about the line that
// starts at `line_start`, on standard error and in the transcript.
void report_line(Interpreter& st, Transcript* transcript, std::size_t line_start, const char* kind,
                 std::string_view text);

// Where the line that runs now starts: the decoded line that runs, or the
// line a handler runs from its text.
std::size_t running_line_start(const Interpreter& st);
// The script's name as given on the command line.
std::string_view script_name(const Interpreter& st);
// The 1-based number of the line holding byte `offset` of the script.
std::size_t line_number(const Interpreter& st, std::size_t offset);
// The label line the line at `line_start` belongs to (the last one before
// it); nothing when it comes before every label line.
std::optional<Label> owning_label(const Interpreter& st, std::size_t line_start);

// A message as one line: without CR, LF and screen control sequences, other
// control bytes shown as \xNN, no blanks at either end.
std::string plain_text(std::string_view message);

}  // namespace zqt
