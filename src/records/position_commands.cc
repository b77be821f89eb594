// Not built yet: these letters take the unknown-command path.
#include "engine/commands.h"
#include "engine/dispatch.h"

namespace zqt {

Outcome cmd_file_position(Interpreter& st) { return unknown_command(st); }
Outcome cmd_record_write(Interpreter& st) { return unknown_command(st); }
Outcome cmd_lookup(Interpreter& st) { return unknown_command(st); }

}  // namespace zqt
