// The keystroke script: canned operator input, one entry per receive command
// that reads the keyboard.
//
// An entry runs to the first CR or ";" (LF and ^Z are ordinary characters
// inside it); ";" starts a comment that runs to the next CR. After an entry
// and its comment every CR and LF is skipped, and when that leaves the read
// position at the end of the data (NUL) or at ^Z the script is used up and
// released. Trailing blanks of an entry are removed.
#pragma once

#include <array>

#include "core/interpreter.h"
#include "core/registers.h"

namespace zqt {

// One entry: at most 255 characters and a NUL.
using KeystrokeEntry = std::array<char, kStrRegSize>;

// Takes the next entry of a loaded script into `entry`; an entry longer
// than 255 characters keeps its first 255. Releases the script when it is
// used up.
void take_keystroke_entry(KeystrokeScript& script, KeystrokeEntry& entry);

}  // namespace zqt
