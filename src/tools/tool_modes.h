// The tools that run instead of a script: --list-ports, --export-records
// and --import-records.
#pragma once

#include <string>

#include "cli/options.h"

namespace zqt {

// Whether the options ask for a tool.
bool runs_a_tool(const Options& options);

// What is wrong with the options of the tools (two tools at once, a tool with
// a script, --json or --all-records without their tool); empty when nothing.
std::string tool_option_error(const Options& options);

// Runs the tool the options ask for, on standard input and output; returns
// the exit status (0 done, 2 cannot start, 5 a record not written, 6
// standard output could not be written). Why it failed is said on standard
// error.
int run_tool(const Options& options);

}  // namespace zqt
