// The define "D" and convert "C" commands: a target operand, "=", a source.
#pragma once

#include <cstdint>

#include "values/registers.h"

namespace zqt {

// A define or convert line cut into its two operand texts.
struct AssignmentLine {
  char target[kStrRegSize];  // after the command letter up to the "=", trailing blanks removed
  char source[kStrRegSize];  // after the "=" and its blanks up to a CR, LF or ":", trailing blanks removed
};

// Cuts a define or convert line. False when the line has no "=", or nothing
// at all (not even a line end) follows the "=" and its blanks.
bool split_assignment(const char* line, AssignmentLine& parsed);

// The number a text converts to, and the conversion status: bit 1 when the
// text was longer than 7 characters (only the first 7 count), bit 2 when one
// of those is not a decimal digit. The number is the first run of digits
// after leading non-digits, 0 when there is none.
struct TextNumber {
  std::int32_t value = 0;
  std::int32_t status = 0;
};
TextNumber number_from_text(const char* text);

}  // namespace zqt
