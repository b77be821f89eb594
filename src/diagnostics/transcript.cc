#include "diagnostics/transcript.h"

#include <cstdarg>
#include <cstdio>

#include "platform/key_decoder.h"

namespace zqt {

Transcript::~Transcript() {
  if (is_open()) files_.close(handle_);
}

bool Transcript::open(const char* path) {
  handle_ = files_.create_empty(path);
  start_ms_ = clock_.monotonic_ms();
  offset_ = 0;
  return is_open();
}

void Transcript::event(std::string_view text) {
  if (!is_open()) return;
  char stamp[32];
  int n = std::snprintf(stamp, sizeof stamp, "%8llu ", static_cast<unsigned long long>(elapsed_ms()));
  line_.assign(stamp, n > 0 ? static_cast<std::size_t>(n) : 0);
  line_.append(text);
  write_line();
}

void Transcript::line(std::string_view text) {
  if (!is_open()) return;
  line_.assign(text);
  write_line();
}

void Transcript::write_line() {
  line_.push_back('\n');
  // One positioned write per event: what is written stays written.
  std::int64_t wrote = files_.write_at(handle_, line_.data(), line_.size(), offset_);
  if (wrote > 0) offset_ += static_cast<std::uint64_t>(wrote);
}

void Transcript::eventf(const char* format, ...) {
  if (!is_open()) return;
  char buffer[4096];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  std::size_t len =
      static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1;
  event(std::string_view(buffer, len));
}

std::string c_escaped(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '"':
        text += "\\\"";
        break;
      default:
        if (u >= 0x20 && u < 0x7F) {
          text += c;
        } else {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", u);
          text += hex;
        }
    }
  }
  return text;
}

std::string key_name(int key) {
  switch (key) {
    case '\r':
      return "Enter";
    case 8:
      return "Backspace";
    case 27:
      return "Esc";
    case '\t':
      return "Tab";
    default:
      break;
  }
  return "\"" + c_escaped(std::string(1, static_cast<char>(key))) + "\"";
}

std::string extended_key_label(int scan_code) {
  const char* name =
      scan_code >= 0 && scan_code < 256 ? extended_key_name(static_cast<std::uint8_t>(scan_code)) : nullptr;
  return name != nullptr ? name : "scan " + std::to_string(scan_code);
}

}  // namespace zqt
