// Count values: the small numbers inside operands and commands.
#pragma once

#include <cstdint>

#include "core/interpreter.h"

namespace zqt {

// Reads a count value: "#" and a register digit (anything after the digit is
// ignored), or a run of decimal digits (the empty text is 0; values wrap
// modulo 2^32). On a malformed text prints its message and returns false.
bool read_count(Interpreter& st, const char* text, std::int32_t& value);

}  // namespace zqt
