// The single-step display: the command line on row 24, $0..$9 on rows 1-10
// and #0..#9 on rows 11-20 from column 22.
#pragma once

#include "core/interpreter.h"

namespace zqt {

// Shows the display for the current line and waits for Enter.
Outcome show_step(Interpreter& st);

// Clears the display's screen areas (when single-stepping is switched off).
void clear_step(Interpreter& st);

}  // namespace zqt
