// Start-up: command line, loading the script and the keystroke script.
#pragma once

#include "engine/interpreter.h"

namespace zqt {

// Runs the interpreter as the command line says; returns the exit code.
int run_program(Platform& platform, int argc, const char* const* argv);

// Reads a whole file through the platform; false when it cannot be opened.
bool read_whole_file(Files& files, const char* path, std::vector<char>& bytes);

}  // namespace zqt
