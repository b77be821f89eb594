/*
 * Sorts operand texts by first byte alone and trims blanks in place; an empty text shows its NUL
 * and gives kNone.
 */
#include "language/operand.h"

#include <cstring>

namespace zqt {

ValueType find_type(const char* text) {
  char c = text[0];
  if (c == '[' || c == '#' || is_digit(c)) return ValueType::kNumeric;
  if (c == '$' || c == '"' || is_letter(c)) return ValueType::kAlpha;
  return ValueType::kNone;
}

void delete_space(char* text) {
  std::size_t len = std::strlen(text);
  while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
}

}  // namespace zqt
