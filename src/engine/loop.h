// The execution loop: fetch a line, act on directives, trace, dispatch.
#pragma once

#include "engine/interpreter.h"

namespace zqt {

// Copies the line at the read position into the command buffer and moves the
// read position past it.
void fetch_line(Interpreter& st);

// Runs the script from the read position until a command ends the run.
// Returns the process exit code: 0 on every path, unless --status asks for
// the status that tells how the run ended.
int run_loop(Interpreter& st);

// Ends the run as the outcome says (message, flush, key wait, diagnostic).
int finish(Interpreter& st, const Outcome& outcome);

}  // namespace zqt
