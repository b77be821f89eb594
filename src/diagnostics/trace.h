// --trace: each line that runs, as "SCRIPT:LINE: TEXT", and what it decided,
// on the transcript of --log or else on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/interpreter.h"
#include "records/record_table.h"
#include "statements/define_convert.h"
#include "values/operand_code.h"

namespace zqt {

// The loop's line hook: shows the line that starts at `start`.
void trace_line(Interpreter& st, std::size_t start);

// What a condition of the line decided: its operand values and the result;
// for a pattern, the position where it failed (0-based; none when it matched).
void trace_numbers(Interpreter& st, std::int32_t left, std::int32_t right, bool truth);
void trace_texts(Interpreter& st, const char* left, const char* right, bool pattern, std::size_t stop,
                 bool truth);

// What a define or convert stored: the value of a register it set.
void trace_assignment(Interpreter& st, const AssignmentCode& code, CodeView view);
// Where a taken branch or call went (`target`: the line after its label
// line), and where a return went back to.
void trace_jump(Interpreter& st, std::size_t target);
void trace_return(Interpreter& st, std::size_t to);
// A record read or written by the line.
void trace_record(Interpreter& st, const RecordFile& file, std::int64_t record, bool written);
// Records `from` to the file's last one cleared by a file position.
void trace_records_cleared(Interpreter& st, const RecordFile& file, std::int64_t from);

// Whether tracing is on (one test of the hook).
inline bool tracing(const Interpreter& st) { return st.line_hook == trace_line; }

}  // namespace zqt
