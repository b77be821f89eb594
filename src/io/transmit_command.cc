// Not built yet: these letters take the unknown-command path.
#include "engine/commands.h"
#include "engine/dispatch.h"

namespace zqt {

Outcome cmd_transmit(Interpreter& st) { return unknown_command(st); }

}  // namespace zqt
