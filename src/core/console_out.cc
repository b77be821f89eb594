#include "core/console_out.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace zqt {

void out(Interpreter& st, std::string_view text) { st.platform.console.write(text.data(), text.size()); }

void out(Interpreter& st, char c) { st.platform.console.write(&c, 1); }

void outf(Interpreter& st, const char* fmt, ...) {
  // Most texts fit a small buffer; a longer one (up to 4095 bytes, the most
  // one call writes) is formatted again on the heap. The stack below the
  // callers stays on the pages they use.
  constexpr std::size_t kMost = 4096;
  char buffer[256];
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer) {
    st.platform.console.write(buffer, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    std::size_t len = std::min(static_cast<std::size_t>(n), kMost - 1);
    std::string text(len + 1, '\0');
    (void)std::vsnprintf(text.data(), len + 1, fmt, again);
    st.platform.console.write(text.data(), len);
  }
  va_end(again);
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

}  // namespace zqt
