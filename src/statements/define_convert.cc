// Not built yet: these letters take the unknown-command path.
#include "engine/commands.h"
#include "engine/dispatch.h"

namespace zqt {

Outcome cmd_define(Interpreter& st) { return unknown_command(st); }
Outcome cmd_convert(Interpreter& st) { return unknown_command(st); }

}  // namespace zqt
