// The define "D" and convert "C" commands: a target operand, "=", a source.
#pragma once

#include <cstdint>
#include <optional>

#include "core/interpreter.h"
#include "core/registers.h"
#include "language/operand.h"
#include "values/operand_code.h"

namespace zqt {

// A define or convert line cut into its two operand texts.
struct AssignmentLine {
  char target[kStrRegSize];  // after the command letter up to the "=", trailing blanks removed
  char source[kStrRegSize];  // after the "=" and its blanks up to a CR, LF or ":", trailing blanks removed
};

// Cuts a define or convert line. False when the line has no "=", or nothing
// at all (not even a line end) follows the "=" and its blanks.
bool split_assignment(const char* line, AssignmentLine& parsed);

// A define or convert line decoded: its operands compiled by type.
struct AssignmentCode {
  bool split = false;  // split_assignment found the "="
  // The column of a ':' inside a quoted text, where an operand ended; 0: none.
  std::uint8_t end_in_quotes = 0;
  ValueType target_type = ValueType::kNone;
  ValueType source_type = ValueType::kNone;
  bool target_is_field = false;           // the target starts with a file letter
  bool target_is_plain_register = false;  // the target is "$" digit and nothing else
  std::uint32_t target = 0;               // programs in the line's code space
  std::uint32_t source = 0;
};

// Decodes a "D" or "C" line; only the operands the command evaluates are
// compiled (a define's of one type, a convert's of two different types).
// The register a define or convert line sets, for the event that tells it;
// nothing when it sets a record field (its write is told) or a part of one.
std::optional<StoredRegister> stored_register(const AssignmentCode& code, CodeView view);

void decode_define(const char* line, AssignmentCode& code, CodeSpace& space);
void decode_convert(const char* line, AssignmentCode& code, CodeSpace& space);

Outcome run_define(Interpreter& st, const AssignmentCode& code, CodeView view);
Outcome run_convert(Interpreter& st, const AssignmentCode& code, CodeView view);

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
