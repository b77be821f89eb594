#pragma once

#include "core/interpreter.h"

namespace zqt {

using Handler = Outcome (*)(Interpreter&);

// The handler of a line's first byte; unknown bytes get the unknown-command
// handler.
Handler handler_for(unsigned char first_byte);

// The abort of a line whose first byte names no command.
Outcome unknown_command(Interpreter& st);

}  // namespace zqt
