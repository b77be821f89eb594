// Runs the line in the command buffer (as a test set it) from its decoded
// parts, as the run's general form of a line does.
#pragma once

#include <cstring>

#include "commands/command_table.h"

namespace zqt {

inline Outcome run_line(Interpreter& st) {
  CodeSpace space;
  LineDraft draft;
  decode_line(st.instr.data(), std::strlen(st.instr.data()), 0, st.labels, draft, space);
  return run_parts(st, draft.kind, draft.parts, draft.code);
}

}  // namespace zqt
