// What running a decoded line does, one runner per kind of line.
#pragma once

#include "engine/decoded_line.h"

namespace zqt {

// Picks the runner of a decoded line: a runner for its shape when it has one
// of the simple ones (then `line.parts.simple` is filled), else its kind's.
void choose_runner(DecodedLine& line);

}  // namespace zqt
