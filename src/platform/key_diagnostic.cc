/*
 * Writes each keystroke's code straight to standard error, taking a 0 from get_key() as the mark
 * of an extended key whose scan code the next call returns.
 */
#include "platform/key_diagnostic.h"

#include <unistd.h>

#include <cstdio>

#include "platform/key_decoder.h"

namespace zqt {
namespace {

// `length` is snprintf's result, which exceeds the buffer when a text was cut, so lines must stay
// under 64 bytes.
void say(const char* text, int length) {
  if (length <= 0) return;
  (void)!::write(STDERR_FILENO, text, static_cast<std::size_t>(length));
}

}  // namespace

int show_decoded_keys(Keyboard& keyboard) {
  char line[64];
  say(line, std::snprintf(line, sizeof line, "zqt: press keys to see their codes; Ctrl-C ends\r\n"));
  for (;;) {
    int key = keyboard.get_key();
    if (key == Keyboard::kInputEnded) return 0;
    if (key == 0) {
      int scan_code = keyboard.get_key();
      if (scan_code == Keyboard::kInputEnded) return 0;
      const char* name = extended_key_name(static_cast<std::uint8_t>(scan_code));
      // F1 shows as "0 59 F1".
      say(line, std::snprintf(line, sizeof line, "0 %d %s\r\n", scan_code, name != nullptr ? name : ""));
    } else if (key >= 0x20 && key < 0x7F) {
      say(line, std::snprintf(line, sizeof line, "%d '%c'\r\n", key, key));
    } else {
      say(line, std::snprintf(line, sizeof line, "%d\r\n", key));
    }
  }
}

}  // namespace zqt
