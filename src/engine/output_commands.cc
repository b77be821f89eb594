// Not built yet: these letters take the unknown-command path.
#include "engine/commands.h"
#include "engine/dispatch.h"

namespace zqt {

Outcome cmd_print(Interpreter& st) { return unknown_command(st); }
Outcome cmd_beep(Interpreter& st) { return unknown_command(st); }
Outcome cmd_wait(Interpreter& st) { return unknown_command(st); }

}  // namespace zqt
