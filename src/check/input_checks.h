// --check on the files a run reads besides the script: the keystroke script
// and the simulator's rule file.
#pragma once

#include <string>
#include <vector>

#include "check/static_check.h"

namespace zqt {

// The findings of a keystroke script's bytes: entries that run on over a
// line end LF (a file whose lines end in LF alone is one entry), and empty
// entries (a comment line or blanks alone answer with an empty line).
std::vector<Finding> check_keystrokes(const std::vector<char>& bytes);

// Splits what the port setup said about a rule file ("FILE: line N: TEXT")
// into the file, the line and the text; false when it is no such message.
bool split_rules_error(const std::string& message, std::string& file, std::size_t& line, std::string& text);

}  // namespace zqt
