// Classification of operand texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zqt {

// Type code of an operand text, taken from its first character.
enum class ValueType : std::uint8_t { kNone = 0, kNumeric = 1, kAlpha = 2 };

// "[" "#" and digits are numeric; "$", a double quote and the letters A..Z
// are alpha; anything else (a blank, a lower-case letter, the empty text) is
// no operand. Only the first character is looked at.
ValueType find_type(const char* text);

// Removes the trailing blanks (spaces only) of a NUL-terminated text in place.
void delete_space(char* text);

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
// The end of an operand after a primary: NUL, CR or LF.
inline bool is_operand_end(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// The first byte at or after `p` that is not a blank.
inline const char* skip_blanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Copies the bytes [begin, end) into `to`, as many as fit, and ends the text.
template <std::size_t N>
void copy_range(const char* begin, const char* end, char (&to)[N]) {
  std::size_t n = static_cast<std::size_t>(end - begin);
  if (n > N - 1) n = N - 1;
  std::memcpy(to, begin, n);
  to[n] = '\0';
}

}  // namespace zqt
