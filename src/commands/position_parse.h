// Parsing of the file position ("H"), record write ("R") lines: each parse is
// a pure function of the line's bytes; the handlers act on what it found.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/interpreter.h"
#include "values/operand_code.h"

namespace zqt {

// A position value text holds at most 19 characters.
inline constexpr std::size_t kPositionTextSize = 20;

// "H" letter ... "=" value: sets the file's position and clears from there.
struct PositionLine {
  enum class Kind {
    kSyntaxError,  // no file letter, no "=", or a value that cannot be a position
    kNothing,      // the value text is no operand (empty, say): the line does nothing
    kInvalidType,  // the value is alpha
    kNumeric,      // a count value, read with eval_count
  };
  Kind kind = Kind::kSyntaxError;
  int index = -1;                      // record file index
  char value[kPositionTextSize] = {};  // the position value text
};

PositionLine parse_position(const char* line);

// "H#" register, operator characters, record field: the register receives the
// number at the start of the field's text.
struct FindLine {
  char left[kInstrSize] = {};   // the register operand, "#" included
  char right[kInstrSize] = {};  // the record field operand
};

// True for the find record location form of the file position command.
inline bool is_find_form(const char* line) { return line[0] != '\0' && line[1] == '#'; }

FindLine parse_find(const char* line);

// "R" letter: writes $0 as the file's current record.
struct RecordWriteLine {
  enum class Kind {
    kNothing,       // no letter after the "R"
    kDefaultValue,  // a blank after the "R": not implemented
    kRegister,      // "$" after the "R": not implemented
    kWrite,
  };
  Kind kind = Kind::kNothing;
  int index = -1;  // record file index for kWrite
};

// An "H" line decoded, in either form: the position's count, or the find
// form's register and field programs (and the register operand's text for
// its message).
struct FilePositionCode {
  bool find = false;
  PositionLine::Kind kind = PositionLine::Kind::kSyntaxError;  // not the find form
  std::uint8_t index = 0;                                      // record file index
  CountCode count{};                                           // the position
  bool field_named = false;  // the find form's right side starts with a letter
  std::uint32_t left = 0;    // the find form's programs
  std::uint32_t right = 0;
  std::uint32_t left_text = 0;  // the register operand's text
  std::uint32_t left_length = 0;
};
void decode_file_position(const char* line, FilePositionCode& code, CodeSpace& space);
Outcome run_file_position(Interpreter& st, const FilePositionCode& code, CodeView view);

RecordWriteLine parse_record_write(const char* line);
Outcome run_record_write(Interpreter& st, const RecordWriteLine& parsed);

// The number at the start of a text, read as the C library's atol reads it:
// white space, an optional sign, then decimal digits up to the first other
// character (none give 0). Reads at most `max` bytes; a value beyond the
// 32-bit range gives the nearest 32-bit value.
std::int32_t leading_number(const char* text, std::size_t max);

}  // namespace zqt
