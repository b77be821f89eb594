// How a keystroke edits $0 in the commands that read the keyboard.
#pragma once

#include "core/interpreter.h"

namespace zqt {

inline constexpr char kBackspace = 8;

// Applies one plain keystroke (not Enter, not an extended key) to $0:
// Backspace removes the last character, any other byte is appended (a byte
// that no longer fits is dropped). With `echo` the change is shown: the
// byte itself, or backspace-blank-backspace, flushed at once.
void edit_line(Interpreter& st, char key, bool echo);

// Appends a function key's text to $0 (as much as fits), never shown.
// Returns false for an extended key that is no function key.
bool append_function_key(Interpreter& st, int scan_code);

}  // namespace zqt
