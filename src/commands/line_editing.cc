/*
 * Edits the input line held in string register 0, echoing a keystroke only when it changed the
 * register.
 */
#include "commands/line_editing.h"

#include "commands/function_keys.h"
#include "core/console_out.h"

namespace zqt {

void edit_line(Interpreter& st, char key, bool echo) {
  StrRegister& reg = st.regs.str[0];
  if (key == kBackspace) {
    std::size_t len = text_length(reg);
    // With nothing to remove, returning here keeps the echo from blanking text already on the
    // screen.
    if (len == 0) return;
    reg[len - 1] = '\0';
    if (echo) {
      out(st, "\b \b");
      flush(st);
    }
    return;
  }
  if (append_char(reg, key) && echo) {
    out(st, key);
    flush(st);
  }
}

bool append_function_key(Interpreter& st, int scan_code) {
  const char* text = function_key_text(scan_code);
  if (text == nullptr) return false;
  append_text(st.regs.str[0], text);
  return true;
}

}  // namespace zqt
