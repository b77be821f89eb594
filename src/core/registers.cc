/*
 * Edits string registers in place as bounded texts: what exceeds 255 characters is dropped, and
 * each change ends by writing a NUL, where the next length scan stops.
 */
#include "core/registers.h"

#include <cstring>

namespace zqt {

std::size_t text_length(const StrRegister& reg) { return ::strnlen(reg.data(), kStrRegMaxLen); }

bool append_char(StrRegister& reg, char c) {
  std::size_t len = text_length(reg);
  if (len >= kStrRegMaxLen) return false;
  // At length 254 the character takes index 254 and the NUL index 255, the array's last.
  reg[len] = c;
  reg[len + 1] = '\0';
  return true;
}

void append_text(StrRegister& reg, const char* text) {
  std::size_t len = text_length(reg);
  while (*text != '\0' && len < kStrRegMaxLen) reg[len++] = *text++;
  reg[len] = '\0';
}

void assign_text(StrRegister& reg, const char* text) {
  assign_text(reg, text, ::strnlen(text, kStrRegMaxLen));
}

void assign_text(StrRegister& reg, const char* text, std::size_t length) {
  // The source may be the register itself or overlap it.
  std::size_t n = length < kStrRegMaxLen ? length : kStrRegMaxLen;
  std::memmove(reg.data(), text, n);
  reg[n] = '\0';
}

}  // namespace zqt
