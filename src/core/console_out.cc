#include "core/console_out.h"

#include <cstdio>
#include <cstring>

namespace zqt {

void out(Interpreter& st, std::string_view text) { st.platform.console.write(text.data(), text.size()); }

void out(Interpreter& st, char c) { st.platform.console.write(&c, 1); }

void outf(Interpreter& st, const char* fmt, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  if (n < 0) return;
  std::size_t len =
      static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1;
  st.platform.console.write(buffer, len);
}

void flush(Interpreter& st) { st.platform.console.flush(); }

std::string format(const char* fmt, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  if (n < 0) return {};
  return std::string(
      buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1);
}

int read_key(Interpreter& st) {
  st.platform.console.flush();
  return st.platform.keyboard.get_key();
}

Outcome abort_unless_exiting(Interpreter& st, std::string message) {
  if (st.exit_now) return Outcome::end();
  return Outcome::abort(std::move(message));
}

}  // namespace zqt
