/*
 * Copies one entry from the script text into the caller's buffer, advances the shared read
 * position past it, and unloads the script once nothing is left.
 */
#include "commands/keystroke_script.h"

#include "language/operand.h"

namespace zqt {
namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

void take_keystroke_entry(KeystrokeScript& script, KeystrokeEntry& entry) {
  const std::vector<char>& data = script.data;
  // Past the data reads as its closing NUL.
  auto at = [&data](std::size_t pos) { return pos < data.size() ? data[pos] : '\0'; };
  std::size_t pos = script.pos;
  std::size_t len = 0;
  for (char c = at(pos); c != '\r' && c != ';' && c != '\0'; c = at(++pos)) {
    // Characters beyond the limit are still consumed, so the next call starts at a fresh entry.
    if (len < kStrRegMaxLen) entry[len++] = c;
  }
  entry[len] = '\0';
  if (at(pos) == ';') {
    while (at(pos) != '\r' && at(pos) != '\0') ++pos;
  }
  while (at(pos) == '\r' || at(pos) == '\n') ++pos;
  // For "AB ;x", CR, LF, "C", this stores 7, the index of "C".
  script.pos = pos;
  if (at(pos) == '\0' || at(pos) == kCtrlZ) {
    script.data.clear();
    script.data.shrink_to_fit();
    script.pos = 0;
    script.loaded = false;
  }
  delete_space(entry.data());
}

}  // namespace zqt
