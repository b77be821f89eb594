// How a run ended: the diagnostic lines for a script error, and the exit
// status that --status gives.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/interpreter.h"
#include "engine/outcome.h"

namespace zqt {

enum class ExitStatus : int {
  kEnded = 0,              // E, Ctrl-Z, or the end of the script
  kScriptError = 1,        // an abort, a short abort, a fatal operand error
  kCouldNotStart = 2,      // no script, an unreadable script or keystroke script
  kInputEnded = 3,         // keyboard input ended while a command needed a key
  kPortUnusable = 4,       // the serial port could not be used
  kRecordWriteFailed = 5,  // a record file could not be written
};

// The status of a run that the loop ended with `outcome`.
ExitStatus exit_status(const Interpreter& st, const Outcome& outcome);

// Whether the run went past the script's last line (it then ends with the
// unknown command message of an empty line, which is no fault of a line).
bool ran_past_end(const Interpreter& st);

// Writes the diagnostic lines (on standard error and in the transcript) for
// a run that the loop ended with `outcome`: nothing for a plain end.
void report_run_end(Interpreter& st, const Outcome& outcome);

// One diagnostic line "SCRIPT:LINE: KIND: TEXT" (without a line end); the
// run and the static check write the same form.
std::string diagnostic_line(std::string_view script, std::size_t line, std::string_view kind,
                            std::string_view text);

// Writes one diagnostic line "SCRIPT:LINE: KIND: TEXT" about the line that
// starts at `line_start`, on standard error and in the transcript.
void report_line(Interpreter& st, std::size_t line_start, const char* kind, std::string_view text);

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
