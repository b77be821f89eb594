// The instruction loop: runs compiled lines until one hands the run loop
// an outcome.
#pragma once

#include "core/interpreter.h"
#include "engine/decoded_line.h"

namespace zqt {

// Runs from the line at the read position until the run must end, or
// single-stepping is switched on (the read position is then where the steps
// go on); returns the outcome. A stop by signal ends it after a line.
Outcome run_compiled(Interpreter& st);

// How a line run from its general form goes on.
enum class AfterLine : std::uint8_t {
  kNext,   // the line after it
  kMoved,  // the read position, which a branch, call or return moved
  kStop,   // the loop acts on `st.stop`
};
// Runs `line` from its decoded parts, telling a traced run what it did.
AfterLine run_general(Interpreter& st, const DecodedLine& line);

}  // namespace zqt
