#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix_platform.h"

namespace zqt {
namespace {

void write_all(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere to report a broken console
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
}

}  // namespace

PosixConsole::~PosixConsole() { flush(); }

void PosixConsole::write(const char* bytes, std::size_t count) {
  if (count > kBufferSize - used_) {
    flush();
    if (count >= kBufferSize) {
      write_all(STDOUT_FILENO, bytes, count);
      return;
    }
  }
  std::memcpy(buffer_ + used_, bytes, count);
  used_ += count;
}

void PosixConsole::notice(const char* text) {
  flush();
  write_all(STDERR_FILENO, "zqt: ", 5);
  write_all(STDERR_FILENO, text, std::strlen(text));
  write_all(STDERR_FILENO, "\n", 1);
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
  write_all(STDOUT_FILENO, buffer_, used_);
  used_ = 0;
}

}  // namespace zqt
