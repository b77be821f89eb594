// Count values and record numbers: the small numbers inside operands.
#pragma once

#include <cstdint>

#include "engine/interpreter.h"

namespace zqt {

// Reads a count value: "#" and a register digit (anything after the digit is
// ignored), or a run of decimal digits (the empty text is 0; values wrap
// modulo 2^32). On a malformed text prints its message and returns false.
bool read_count(Interpreter& st, const char* text, std::int32_t& value);

// The record number behind a record letter.
struct RecordNumber {
  enum class Kind { kAbsent, kGiven, kMalformed };
  Kind kind = Kind::kAbsent;
  std::int32_t value = 0;
};

// Parses "(" count ")" at `*pos` and moves `*pos` behind the ")". Without a
// "(" the number is absent and `*pos` stays; a malformed one has printed its
// messages.
RecordNumber GetFileRecNum(Interpreter& st, const char** pos);

// The record an operand names: the explicit number, or the file's current
// position. False for a malformed number.
bool record_of(Interpreter& st, const RecordFile& file, const char** pos, std::int64_t& record);

}  // namespace zqt
