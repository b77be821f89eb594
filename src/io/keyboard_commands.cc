// Not built yet: these letters take the unknown-command path.
#include "engine/commands.h"
#include "engine/dispatch.h"

namespace zqt {

Outcome cmd_accept(Interpreter& st) { return unknown_command(st); }
Outcome cmd_numeric_accept(Interpreter& st) { return unknown_command(st); }
Outcome cmd_input_append(Interpreter& st) { return unknown_command(st); }

}  // namespace zqt
