// Operands written out as text, decoded into a code space of their own and
// run the way a decoded line runs its operands: the value tests name an
// operand by its text.
#pragma once

#include <cstdint>

#include "core/interpreter.h"
#include "values/eval_fault.h"
#include "values/operand_code.h"
#include "values/text_value.h"

namespace zqt::testing {

// The value of an alpha operand: the register itself or a text in `block`;
// nullptr: no value (`fault` set when the run must end).
inline char* eval_alpha_text(Interpreter& st, const char* text, ResultBlock& block, EvalFault& fault) {
  CodeSpace code;
  std::uint32_t at = code.compile_alpha(text);
  return eval_alpha(st, code.view(), at, block, fault);
}

// The value of a numeric operand: the register itself or `hold`; nullptr: no
// value (`fault` set when the run must end).
inline std::int32_t* eval_numeric_text(Interpreter& st, const char* text, std::int32_t& hold,
                                       EvalFault& fault) {
  CodeSpace code;
  std::uint32_t at = code.compile_numeric(text);
  return eval_numeric(st, code.view(), at, hold, fault);
}

// Stores `value` into the record field that `text` names.
inline FieldStore put_field_text(Interpreter& st, const char* text, const char* value, bool make_current) {
  CodeSpace code;
  std::uint32_t at = code.compile_alpha(text);
  return put_field(st, code.view(), at, value, make_current);
}

}  // namespace zqt::testing
