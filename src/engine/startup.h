// Start-up: command line, loading the script and the keystroke script.
#pragma once

#include "engine/interpreter.h"

namespace zqt {

// Runs the interpreter on the positional arguments (argv[1] the script,
// argv[3] the keystroke script); returns the exit code.
int run_program(Platform& platform, int argc, const char* const* argv);
// The same, with the options of the command line (its positional arguments
// are the script's).
int run_program(Platform& platform, const Options& options);

// Reads a whole file through the platform (a pipe or a FIFO to its end);
// false when it cannot be opened. A read that fails part way keeps what was
// read and, given a console, is said on standard error.
bool read_whole_file(Files& files, const char* path, std::vector<char>& bytes, Console* console = nullptr);

// The same for a script: a file of known size is read into a buffer that is
// not filled first. Given `labels`, its label table is built as it is read.
bool read_script_image(Files& files, const char* path, ScriptImage& image, Console* console = nullptr,
                       LabelTable* labels = nullptr);

}  // namespace zqt
