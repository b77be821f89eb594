// Start-up: command line, loading the script and the keystroke script.
#pragma once

#include "core/interpreter.h"

namespace zqt {

// Runs the interpreter on the positional arguments (argv[1] the script,
// argv[3] the keystroke script); returns the exit code.
int run_program(Platform& platform, int argc, const char* const* argv);
// The same, with the options of the command line (its positional arguments
// are the script's).
int run_program(Platform& platform, const Options& options);

}  // namespace zqt
