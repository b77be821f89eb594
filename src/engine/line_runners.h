// What running a decoded line does, one runner per kind of line.
#pragma once

#include "engine/decoded_line.h"

namespace zqt {

// Picks the runner of a decoded line: a runner for its shape when it has one
// of the simple numeric ones (then `line.parts.simple` is filled) or of the
// text ones (see text_runners.h), else its kind's.
// With `traced`, defines, converts, branches, calls and returns run from
// runners that also trace what they stored and where they went.
void choose_runner(DecodedLine& line, bool traced = false);

}  // namespace zqt
