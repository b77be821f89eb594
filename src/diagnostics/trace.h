// --trace: each line that runs, as "SCRIPT:LINE: TEXT", and what it decided,
// on the transcript of --log or else on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/interpreter.h"

namespace zqt {

// The loop's line hook: shows the line that starts at `start`.
void trace_line(Interpreter& st, std::size_t start);

// What a condition of the line decided: its operand values and the result;
// for a pattern, the position where it failed (0-based; none when it matched).
void trace_numbers(Interpreter& st, std::int32_t left, std::int32_t right, bool truth);
void trace_texts(Interpreter& st, const char* left, const char* right, bool pattern, std::size_t stop,
                 bool truth);

// Whether tracing is on (one test of the hook).
inline bool tracing(const Interpreter& st) { return st.line_hook == trace_line; }

}  // namespace zqt
