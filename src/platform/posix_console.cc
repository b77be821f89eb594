#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/posix_platform.h"
#include "platform/stop_request.h"

namespace zqt {
namespace {

// False when the reader has gone (EPIPE).
bool write_all(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno != EPIPE;  // nowhere to report another broken console
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PosixConsole::~PosixConsole() { flush(); }

void PosixConsole::write(const char* bytes, std::size_t count) {
  if (count > kBufferSize - used_) {
    flush();
    if (count >= kBufferSize) {
      write_out(bytes, count);
      return;
    }
  }
  std::memcpy(buffer_ + used_, bytes, count);
  used_ += count;
}

void PosixConsole::notice(const char* text) {
  flush();
  (void)write_all(STDERR_FILENO, "zqt: ", 5);
  (void)write_all(STDERR_FILENO, text, std::strlen(text));
  (void)write_all(STDERR_FILENO, "\n", 1);
}

void PosixConsole::diagnostic(const char* line) {
  flush();
  write_all(STDERR_FILENO, line, std::strlen(line));
  write_all(STDERR_FILENO, "\n", 1);
}

bool PosixConsole::diagnostics_on_screen() {
  if (::isatty(STDOUT_FILENO) != 1 || ::isatty(STDERR_FILENO) != 1) return false;
  struct stat out {};
  struct stat err {};
  if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return false;
  return out.st_rdev == err.st_rdev;
}

void PosixConsole::flush() {
  write_out(buffer_, used_);
  used_ = 0;
}

// Once nobody reads standard output any more, the run stops quietly (the
// terminal restored) and nothing more is written there.
void PosixConsole::write_out(const char* bytes, std::size_t count) {
  if (reader_gone_) return;
  if (!write_all(STDOUT_FILENO, bytes, count)) {
    reader_gone_ = true;
    request_stop(SIGPIPE);
  }
}

}  // namespace zqt
