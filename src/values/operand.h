// Classification of operand texts.
#pragma once

namespace zqt {

// Type code of an operand text, taken from its first character.
enum class ValueType { kNone = 0, kNumeric = 1, kAlpha = 2 };

// "[" "#" and digits are numeric; "$", a double quote and the letters A..Z
// are alpha; anything else (a blank, a lower-case letter, the empty text) is
// no operand. Only the first character is looked at.
ValueType FindType(const char* text);

// Removes the trailing blanks (spaces only) of a NUL-terminated text in place.
void DeleteSpace(char* text);

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
// The end of an operand after a primary: NUL, CR or LF.
inline bool is_operand_end(char c) { return c == '\0' || c == '\r' || c == '\n'; }

}  // namespace zqt
