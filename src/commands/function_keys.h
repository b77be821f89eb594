// The function keys F1..F10: each appends a two-character text to $0 and
// ends the input line. F10 appends "F0".
#pragma once

namespace zqt {

// The text of a function key's scan code (59..68), or nullptr for any other
// extended key.
inline const char* function_key_text(int scan_code) {
  static constexpr const char* kTexts[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F0"};
  constexpr int kF1 = 59;
  if (scan_code < kF1 || scan_code >= kF1 + 10) return nullptr;
  return kTexts[scan_code - kF1];
}

}  // namespace zqt
