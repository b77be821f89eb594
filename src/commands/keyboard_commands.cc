// The keyboard line input commands: A (accept), N (numeric accept) and
// I (input append). All three append to $0 and never empty it first.
#include "commands/keyboard_commands.h"

#include <cstring>

#include "commands/commands.h"
#include "commands/line_editing.h"
#include "core/console_out.h"
#include "language/operand.h"
#include "language/run_messages.h"

namespace zqt {

constexpr int kEnter = '\r';

Outcome run_accept(Interpreter& st, bool digits_only) {
  for (;;) {
    int key = read_key(st);
    if (key == Keyboard::kInputEnded) return Outcome::input_ended();
    if (key == 0) {
      int scan_code = read_key(st);
      if (scan_code == Keyboard::kInputEnded) return Outcome::input_ended();
      if (append_function_key(st, scan_code)) return Outcome::next();
      continue;  // any other extended key does nothing
    }
    if (key == kEnter) return Outcome::next();
    if (digits_only && key != kBackspace && !is_digit(static_cast<char>(key))) continue;
    edit_line(st, static_cast<char>(key), true);
  }
}

InputAppend parse_input_append(const char* line) {
  InputAppend parsed;
  if (line[0] == '\0' || line[1] != '"') return parsed;
  parsed.valid = true;
  parsed.text = line + 2;
  if (const char* close = std::strchr(parsed.text, '"')) {
    parsed.length = static_cast<std::size_t>(close - parsed.text);
    return parsed;
  }
  // No closing quote: the rest of the line, without its line end.
  std::size_t len = std::strlen(parsed.text);
  if (len > 0 && parsed.text[len - 1] == '\n') --len;
  if (len > 0 && parsed.text[len - 1] == '\r') --len;
  parsed.length = len;
  return parsed;
}

void decode_input_append(const char* line, InputAppendCode& code, CodeSpace& space) {
  InputAppend parsed = parse_input_append(line);
  code.valid = parsed.valid;
  if (!parsed.valid) return;
  code.text = space.store_text(parsed.text, parsed.length);
  code.length = static_cast<std::uint32_t>(parsed.length);
}

Outcome run_input_append(Interpreter& st, const InputAppendCode& code, CodeView view) {
  if (!code.valid) return Outcome::short_abort(messages::kInputAppendMissing);
  StrRegister& reg = st.regs.str[0];
  const char* text = view.text + code.text;
  for (std::size_t i = 0; i < code.length; ++i) {
    if (!append_char(reg, text[i])) break;
  }
  return Outcome::next();
}

}  // namespace zqt
