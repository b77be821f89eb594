// The transcript of a run (--log FILE): one event per line, each line the
// milliseconds since the start and the event, written out at once so that a
// run that is killed loses nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zqt {

class Transcript {
 public:
  Transcript(Files& files, Clock& clock) : files_(files), clock_(clock) {}
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Creates (or empties) the file; false, with errno telling why, when that
  // fails.
  bool open(const char* path);
  bool is_open() const { return handle_ != Files::kNoHandle; }

  // Writes "MS TEXT" and a line end; nothing when the file is not open.
  void event(std::string_view text);
  // Writes TEXT and a line end as they are (a line of another form, such as
  // JSON Lines); nothing when the file is not open.
  void line(std::string_view text);
  // Milliseconds since the file was opened.
  std::uint64_t elapsed_ms() { return clock_.monotonic_ms() - start_ms_; }
  // printf-style event; at most 4095 bytes of it.
  void eventf(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  void write_line();  // line_ and a line end

  Files& files_;
  Clock& clock_;
  Files::Handle handle_ = Files::kNoHandle;
  std::uint64_t start_ms_ = 0;
  std::uint64_t offset_ = 0;  // where the next event goes
  std::string line_;          // reused for each event
};

// Bytes as a C string literal's contents: printable ASCII as it is, "\" and
// '"' escaped, CR "\r", LF "\n", TAB "\t", every other byte "\xNN".
std::string c_escaped(std::string_view bytes);

// The name of a key: "Enter", "Backspace", "Esc", "Tab", a printable byte
// in quotes ("\"a\""), any other byte as "\xNN".
std::string key_name(int key);
// The name of an extended key by its scan code: "F1", "Up", ... or "scan N".
std::string extended_key_label(int scan_code);

}  // namespace zqt
