// Evaluation of numeric operands and of the small count values inside them.
#pragma once

#include <cstdint>

#include "core/interpreter.h"
#include "values/eval_fault.h"

namespace zqt {

// Evaluates a numeric operand text. Returns the numeric register itself for
// a bare register (so a caller may store through it), otherwise `hold`,
// which receives the computed value. nullptr means no value; when `fault` is
// set the run must end with it.
std::int32_t* GetAddrNum(Interpreter& st, const char* text, std::int32_t& hold, EvalFault& fault);

// Evaluates a count value: "#" and a register digit, or decimal digits (the
// empty text is 0). Prints a message and returns -1 when malformed.
std::int32_t GetValue(Interpreter& st, const char* text);

}  // namespace zqt
