/*
 * Draws interpreter state over the screen with escape sequences, then blocks for a key. Both entry
 * points save the cursor, blank fixed areas and restore the cursor, so the script's own output
 * position survives. The blanking helpers move the cursor without saving it.
 */
#include "engine/step_display.h"

#include <cstring>

#include "core/console_out.h"

namespace zqt {
namespace {

constexpr int kRegisterColumn = 22;
constexpr int kCommandRow = 24;
constexpr std::size_t kShownLineMax = 80;  // a longer line shows its first 79 bytes
// With its two quotes, a 54-byte text exactly fills the 56 columns that blank_register_row clears.
constexpr std::size_t kShownRegisterMax = 54;

void blank_register_row(Interpreter& st, int row) { outf(st, "\x1b[%d;%dH%56s", row, kRegisterColumn, ""); }

void blank_command_row(Interpreter& st) { outf(st, "\x1b[%d;1H%79s", kCommandRow, ""); }

}  // namespace

Outcome show_step(Interpreter& st) {
  out(st, "\x1b[s");
  blank_command_row(st);
  flush(st);

  std::size_t len = std::strlen(st.line());
  std::size_t shown = len > kShownLineMax ? kShownLineMax - 1 : len;
  outf(st, "\x1b[%d;1H", kCommandRow);
  // Passed as a view, not a format, so a % in the script line prints as itself.
  out(st, std::string_view(st.line(), shown));
  flush(st);

  for (int n = 0; n < kRegisterCount; ++n) {
    blank_register_row(st, n + 1);
    const StrRegister& reg = st.regs.str[static_cast<std::size_t>(n)];
    std::size_t reg_len = ::strnlen(reg.data(), kShownRegisterMax);
    outf(st, "\x1b[%d;%dH\"", n + 1, kRegisterColumn);
    out(st, std::string_view(reg.data(), reg_len));
    out(st, '"');
    flush(st);
  }
  for (int n = 0; n < kRegisterCount; ++n) {
    blank_register_row(st, n + 11);
    outf(st, "\x1b[%d;%dH%ld", n + 11, kRegisterColumn,
         static_cast<long>(st.regs.num[static_cast<std::size_t>(n)]));
    flush(st);
  }
  out(st, "\x1b[u");
  flush(st);

  // Other keys are dropped; ended input must leave the loop, since no Enter can follow.
  for (;;) {
    int key = read_key(st);
    if (key == Keyboard::kInputEnded) return Outcome::input_ended();
    if (key == '\r') return Outcome::next();
  }
}

void clear_step(Interpreter& st) {
  out(st, "\x1b[s");
  for (int row = 1; row <= 20; ++row) blank_register_row(st, row);
  blank_command_row(st);
  out(st, "\x1b[u");
  flush(st);
}

}  // namespace zqt
