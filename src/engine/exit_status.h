// The exit status of a run, by how it ended.
#pragma once

#include "core/interpreter.h"
#include "core/outcome.h"

namespace zqt {

enum class ExitStatus : int {
  kEnded = 0,              // E, Ctrl-Z, or the end of the script
  kScriptError = 1,        // an abort, a short abort, a fatal operand error
  kCouldNotStart = 2,      // no script, an unreadable script or keystroke script
  kInputEnded = 3,         // keyboard input ended while a command needed a key
  kPortUnusable = 4,       // the serial port could not be used, or a transmit was dropped or failed
  kRecordWriteFailed = 5,  // a record file could not be written
  kOutputFailed = 6,       // standard output or the transcript could not be written
  kOutOfMemory = 7,        // memory ran out
};

// The status of a run that the loop ended with `outcome`.
ExitStatus exit_status(const Interpreter& st, const Outcome& outcome);

// Whether the run went past the script's last line (it then ends with the
// unknown command message of an empty line, which is no fault of a line).
bool ran_past_end(const Interpreter& st);

}  // namespace zqt
