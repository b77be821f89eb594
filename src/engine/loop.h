// The execution loop: fetch a line, act on directives, trace, dispatch.
#pragma once

#include "engine/interpreter.h"

namespace zqt {

// Copies the line at the read position into the command buffer and moves the
// read position past it.
void fetch_line(Interpreter& st);

// Runs the script from the read position until a command ends the run.
// Returns the process exit code, which is 0 on every path.
int run_loop(Interpreter& st);

// Ends the run as the outcome says (message, flush, key wait).
int finish(Interpreter& st, const Outcome& outcome);

}  // namespace zqt
