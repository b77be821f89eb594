/*
 * Rewrites a NUL-terminated text in place; it can only shrink, so the caller's buffer suffices.
 */
#include "language/fix_control.h"

#include <cstring>

namespace zqt {

char* fix_control(char* text) {
  std::size_t len = std::strlen(text);
  // A backslash that is the last byte has nothing after it and stays. For "a\Nb", i = 1 becomes LF
  // and "b" moves down.
  for (std::size_t i = 0; i + 1 < len; ++i) {
    if (text[i] != '\\') continue;
    switch (text[i + 1]) {
      case 'E':
      case 'e':
        text[i] = 0x1B;
        break;
      case 'N':
      case 'n':
        text[i] = '\n';
        break;
      case 'R':
      case 'r':
        text[i] = '\r';
        break;
      default:
        break;  // the backslash stays
    }
    std::memmove(text + i + 1, text + i + 2, len - i - 1);  // the NUL moves too
    --len;
  }
  return text;
}

}  // namespace zqt
