// The execution loop: compiled lines run one after another; single-stepping
// shows each line and runs it from its general form.
#pragma once

#include "core/interpreter.h"

namespace zqt {

// Copies the line at the read position into the command buffer and moves the
// read position past it.
void fetch_line(Interpreter& st);

// Runs the script from the read position until a command ends the run.
// Returns the process exit code: the status that tells how the run ended
// (128 + its number for a stop by signal), or 0 for all of them with
// --no-status.
int run_loop(Interpreter& st);

// Ends the run as the outcome says (message, flush, key wait, diagnostic).
int finish(Interpreter& st, const Outcome& outcome);

}  // namespace zqt
