// Evaluation of alpha (string) operand texts, and storing into record fields.
#pragma once

#include "core/interpreter.h"
#include "values/operand_code.h"
#include "values/text_value.h"

namespace zqt {

// The text of the end marker, the value of a record field outside its file.
inline constexpr char kEndMarker = 0x1A;

// Evaluates an alpha operand text. Returns the value: the string register
// itself for a bare register (so a caller may change it in place), otherwise
// a text in `block`. nullptr means no value; an error message may have been
// printed, and when `fault` is set the run must end with it.
char* GetAddr(Interpreter& st, const char* text, ResultBlock& block, EvalFault& fault);

// Stores `value` into the record field that `text` names (a letter with an
// optional record number). With `make_current` the record becomes the file's
// current record. Returns whether anything was stored.
bool PutAddr(Interpreter& st, const char* text, const char* value, bool make_current);

}  // namespace zqt
