/*
 * Turns the text of "H" and "R" lines into plain values that the handlers act on later.
 * decode_file_position chooses between two forms by the byte after the command letter: the find
 * form has its operands compiled into the code space, the position form keeps an index and a count
 * only for a numeric value. leading_number works at run time instead, on the bytes an evaluated
 * field left behind.
 */
#include "commands/position_parse.h"

#include <cstring>

#include "commands/condition.h"
#include "core/record_table.h"
#include "language/operand.h"

namespace zqt {
namespace {

bool ends_value(char c) { return c == '\0' || c == ' ' || c == '\r' || c == '\n'; }

// A run of digits whose value does not fit a signed 32-bit position.
bool digits_out_of_range(const char* text) {
  std::uint64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!is_digit(*p)) return false;  // eval_count reports it
    value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    // Tested after each digit, so the 64-bit value cannot overflow: 2147483647 passes, 2147483648
    // is caught at its tenth digit.
    if (value > INT32_MAX) return true;
  }
  return false;
}

}  // namespace

PositionLine parse_position(const char* line) {
  PositionLine parsed;
  const char* p = line[0] != '\0' ? line + 1 : line;
  while (*p == ' ') ++p;
  parsed.index = record_index(*p);
  // Each early return leaves the kind at its default, kSyntaxError.
  if (parsed.index < 0) return parsed;
  const char* equals = std::strchr(p + 1, '=');
  if (equals == nullptr) return parsed;
  const char* begin = equals + 1;
  const char* end = begin;
  while (!ends_value(*end)) ++end;
  // One byte stays free for the NUL: 19 characters fit, 20 are refused before anything is copied.
  if (static_cast<std::size_t>(end - begin) >= kPositionTextSize) return parsed;
  copy_range(begin, end, parsed.value);
  switch (find_type(parsed.value)) {
    case ValueType::kNone:
      parsed.kind = PositionLine::Kind::kNothing;
      break;
    case ValueType::kAlpha:
      parsed.kind = PositionLine::Kind::kInvalidType;
      break;
    case ValueType::kNumeric:
      if (!digits_out_of_range(parsed.value)) parsed.kind = PositionLine::Kind::kNumeric;
      break;
  }
  return parsed;
}

FindLine parse_find(const char* line) {
  FindLine parsed;
  const char* p = line[0] != '\0' ? line + 1 : line;
  const char* left = p;
  while (*p != '\0' && !is_operator_char(*p)) ++p;
  copy_range(left, p, parsed.left);
  // The operator characters (blanks included) only separate the operands;
  // however many there are, none is kept.
  while (*p != '\0' && is_operator_char(*p)) ++p;
  const char* right = p;
  while (*p != '.' && !ends_value(*p)) ++p;
  copy_range(right, p, parsed.right);
  return parsed;
}

void decode_file_position(const char* line, FilePositionCode& code, CodeSpace& space) {
  code.find = is_find_form(line);
  if (code.find) {
    FindLine parsed = parse_find(line);
    code.left = space.compile_numeric(parsed.left);
    code.left_length = static_cast<std::uint32_t>(std::strlen(parsed.left));
    code.left_text = space.store_text(parsed.left, code.left_length);
    // Without a leading letter no field program is compiled; the find handler checks this flag
    // before it uses `right`.
    code.field_named = is_letter(parsed.right[0]);
    if (code.field_named) code.right = space.compile_alpha(parsed.right);
    return;
  }
  PositionLine parsed = parse_position(line);
  code.kind = parsed.kind;
  // For the other kinds index and count keep their defaults, and set_position returns before
  // reading them.
  if (parsed.kind != PositionLine::Kind::kNumeric) return;
  code.index = static_cast<std::uint8_t>(parsed.index);
  code.count = parse_count(parsed.value, parsed.value + std::strlen(parsed.value));
}

RecordWriteLine parse_record_write(const char* line) {
  RecordWriteLine parsed;
  if (line[0] == '\0') return parsed;
  char c = line[1];
  if (c == ' ') {
    parsed.kind = RecordWriteLine::Kind::kDefaultValue;
  } else if (c == '$') {
    parsed.kind = RecordWriteLine::Kind::kRegister;
  } else if (record_index(c) >= 0) {
    parsed.kind = RecordWriteLine::Kind::kWrite;
    parsed.index = record_index(c);
  }
  return parsed;
}

std::int32_t leading_number(const char* text, std::size_t max) {
  std::size_t i = 0;
  auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < max && is_space(text[i])) ++i;
  bool negative = false;
  if (i < max && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // The magnitude may reach 2147483648 after a minus sign, but only 2147483647 otherwise.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
  while (i < max && is_digit(text[i])) {
    value = value * 10 + (text[i++] - '0');
    // Clamping at each digit keeps the next multiplication within 64 bits, however long the run:
    // 99999999999 stays at 2147483647.
    if (value > limit) value = limit;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace zqt
