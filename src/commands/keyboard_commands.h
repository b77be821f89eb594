// The parsed form of the input append command's line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/interpreter.h"
#include "values/operand_code.h"

namespace zqt {

// `I"text"`: the text between the quotes, or without a closing quote the rest
// of the line up to its line end. Not valid when anything but a double quote
// follows the I.
struct InputAppend {
  bool valid = false;
  const char* text = nullptr;  // points into the parsed line
  std::size_t length = 0;
};

InputAppend parse_input_append(const char* line);

// An "I" line decoded: its text kept in the line's code space.
struct InputAppendCode {
  bool valid = false;
  std::uint32_t text = 0;
  std::uint32_t length = 0;
};
void decode_input_append(const char* line, InputAppendCode& code, CodeSpace& space);
Outcome run_input_append(Interpreter& st, const InputAppendCode& code, CodeView view);

// "A" and "N": reads keystrokes into $0 until Enter or a function key; with
// `digits_only` ("N") every byte but a decimal digit is dropped.
Outcome run_accept(Interpreter& st, bool digits_only);

}  // namespace zqt
