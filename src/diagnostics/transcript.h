// The transcript of a run (--log FILE): one event per line, each line the
// milliseconds since the start and the event, written out at once so that a
// run that is killed loses nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zqt {

// A file the transcript must never be written into, by name, and what it is
// to the run ("the script").
struct KeptFile {
  std::string path;
  const char* what;
};

class Transcript {
 public:
  Transcript(Files& files, Clock& clock) : files_(files), clock_(clock) {}
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Opens `path` for the transcript: a new file, an earlier transcript of
  // zqt (emptied, or written on after its end when `append`), a FIFO, a
  // pipe, a terminal or a device. Never one of `kept`, nor a file that holds
  // anything but a transcript. Returns an empty text, or why not.
  std::string open(const char* path, bool append = false, const std::vector<KeptFile>& kept = {});
  bool is_open() const { return handle_ != Files::kNoHandle; }
  // The file the transcript goes to (valid while it is open).
  const FileId& file_id() const { return id_; }

  // Where the first failed write is told (once); nowhere when not set.
  void tell_failures_to(Console& console) { console_ = &console; }
  // Whether an event could not be written: nothing more is, after it.
  bool failed() const { return failed_; }

  // Writes "MS TEXT" and a line end as one write at the end of the file;
  // nothing when the file is not open.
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
  Console* console_ = nullptr;
  Files::Handle handle_ = Files::kNoHandle;
  FileId id_;
  std::string path_;
  bool failed_ = false;
  std::uint64_t start_ms_ = 0;
  std::string line_;  // reused for each event
};

// Whether `head`, the first bytes of a file, is how a transcript of zqt
// begins.
bool is_transcript_head(std::string_view head);

// Bytes as a C string literal's contents: printable ASCII as it is, "\" and
// '"' escaped, CR "\r", LF "\n", TAB "\t", every other byte "\xNN".
std::string c_escaped(std::string_view bytes);

// Text that came from a script or a device, made safe to show on a
// terminal: every byte but printable ASCII and TAB as "\xNN" (an ESC can no
// longer set a title or erase a line), the rest as it is.
std::string terminal_safe(std::string_view text);

// The name of a key: "Enter", "Backspace", "Esc", "Tab", a printable byte
// in quotes ("\"a\""), any other byte as "\xNN".
std::string key_name(int key);
// The name of an extended key by its scan code: "F1", "Up", ... or "scan N".
std::string extended_key_label(int scan_code);

}  // namespace zqt
