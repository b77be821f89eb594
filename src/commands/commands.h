// The print, beep, open and wait commands: their decoded parts and runs.
#pragma once

#include <cstdint>

#include "core/interpreter.h"
#include "core/outcome.h"
#include "language/operand.h"
#include "values/operand_code.h"

namespace zqt {

// The milliseconds a wait command line asks for.
std::uint32_t wait_duration_ms(const char* line);

// A print line decoded: its operand's type and program.
struct PrintCode {
  ValueType type = ValueType::kNone;
  // The column of a ':' inside a quoted text, where the operand ended; 0: none.
  std::uint8_t end_in_quotes = 0;
  std::uint32_t operand = 0;
};
void decode_print(const char* line, PrintCode& code, CodeSpace& space);
Outcome run_print(Interpreter& st, const PrintCode& code, CodeView view);

// A beep line decoded: its tones ("0" low, "1" high) in the code space.
struct BeepCode {
  std::uint32_t tones = 0;
  std::uint32_t count = 0;
};
void decode_beep(const char* line, BeepCode& code, CodeSpace& space);
Outcome run_beep(Interpreter& st, const BeepCode& code, CodeView view);

// An open line decoded: the file letter's index, its name in the code space,
// and the record count and length.
struct OpenCode {
  enum class Kind : std::uint8_t {
    kNothing,  // no letter, or neither "(" nor a quote after it: does nothing
    kShort,    // "OA(count,length)": the file {ZQT-A}.ZQB
    kNamed,    // "OA\"NAME\"(count,length)"
    kError,    // anything else: the file cannot be created
  };
  Kind kind = Kind::kNothing;
  std::uint8_t index = 0;
  std::uint32_t name = 0;
  std::uint32_t name_length = 0;
  std::uint32_t count = 0;
  std::uint32_t length = 0;
};
void decode_open(const char* line, OpenCode& code, CodeSpace& space);
Outcome run_open(Interpreter& st, const OpenCode& code, CodeView view);

// Waits the given time (a wait line's, decoded).
Outcome run_wait(Interpreter& st, std::uint32_t milliseconds);

}  // namespace zqt
