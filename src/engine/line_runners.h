// What running a decoded line does, one runner per kind of line.
#pragma once

#include "engine/decoded_line.h"

namespace zqt {

// Picks the runner of a decoded line: a runner for its shape when it has one
// of the simple numeric ones (then `line.parts.simple` is filled) or of the
// text ones (see text_runners.h), else its kind's.
// With `traced`, defines, converts, branches, calls and returns run from
// runners that also trace what they stored and where they went.
void choose_runner(LineDraft& line, bool traced = false);

// Whether a line's runner may be fused with a simple branch right after it
// (a simple define, untraced): the pair then runs as one call.
bool wants_fusing(const LineDraft& line);
// Fuses a simple define with the line that runs after it when that is a
// simple branch (see wants_fusing); else changes nothing.
void fuse_with_branch(LineDraft& define, const LineDraft& branch);

// The runner of a line's kind, never one of a shape's: what single-stepping
// runs, one line at a time; it leaves the read position at the line to run
// next. With `traced`, the one that also traces.
DecodedLine::Run kind_runner(LineKind kind, bool traced);

}  // namespace zqt
