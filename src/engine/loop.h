// The execution loop: decoded lines run one after another; single-stepping
// and lines without a decoded form go through the handlers on the line's
// text.
#pragma once

#include "core/interpreter.h"

namespace zqt {

// Copies the line at the read position into the command buffer and moves the
// read position past it.
void fetch_line(Interpreter& st);

// Runs the line at the read position from its text: directives, the line
// length check, the single-step display, the command's handler. The run from
// text that the decoded run is checked against (and the command handlers'
// tests) use it; a run never does.
Outcome step(Interpreter& st);

// Runs the script from the read position until a command ends the run.
// Returns the process exit code: the status that tells how the run ended
// (128 + its number for a stop by signal), or 0 for all of them with
// --no-status.
int run_loop(Interpreter& st);

// Runs the script like run_loop, but every line through its handler on the
// line's text, as single-stepping does: the reference that a run of decoded
// lines matches byte for byte.
int run_by_text(Interpreter& st);

// Ends the run as the outcome says (message, flush, key wait, diagnostic).
int finish(Interpreter& st, const Outcome& outcome);

}  // namespace zqt
