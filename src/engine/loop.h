// The execution loop: fetch a line, act on directives, trace, dispatch.
#pragma once

#include <cstdint>

#include "engine/interpreter.h"

namespace zqt {

// Copies the line at the read position into the command buffer and moves the
// read position past it.
void fetch_line(Interpreter& st);

// Runs the script from the read position until a command ends the run, or
// at most `max_lines` lines (a bound for fuzzing). Returns the process exit
// code: 0 on every path but a stop by signal, which gives 128 + its number.
int run_loop(Interpreter& st, std::uint64_t max_lines = UINT64_MAX);

// Ends the run as the outcome says (message, flush, key wait).
int finish(Interpreter& st, const Outcome& outcome);

}  // namespace zqt
