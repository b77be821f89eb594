#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/posix_platform.h"
#include "platform/stop_request.h"

namespace zqt {
namespace {

// How long standard output that takes nothing may hold up the end of a run
// that is being stopped.
constexpr std::uint64_t kStoppingWaitMs = 1000;

// The console a dying process writes out (the program has one).
PosixConsole* volatile g_latest = nullptr;

}  // namespace

PosixConsole::PosixConsole(Clock& clock) : clock_(clock) { g_latest = this; }

// Waits until a descriptor whose file is non-blocking (a pipe a process
// manager handed over, a terminal another program left so) takes bytes
// again. While a stop is asked for, it waits at most kStoppingWaitMs.
bool PosixConsole::wait_writable(int fd) {
  std::uint64_t stopping_since = 0;
  for (;;) {
    const std::uint64_t now = clock_.monotonic_ms();
    if (stop_requested() != 0 && stopping_since == 0) stopping_since = now;
    const std::uint64_t deadline = stopping_since != 0 ? stopping_since + kStoppingWaitMs : UINT64_MAX;
    if (now >= deadline) return false;
    // Once a stop is asked for the wait goes on through it, for a while:
    // what the run printed is still written.
    if (clock_.wait_for(fd, POLLOUT, deadline, stopping_since != 0 ? OnStop::kGoOn : OnStop::kEnd) != 0)
      return true;
  }
}

int PosixConsole::write_all(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_writable(fd)) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return 0;
}

PosixConsole::~PosixConsole() {
  flush();
  if (g_latest == this) g_latest = nullptr;
}

void PosixConsole::write_pending_now() {
  PosixConsole* console = g_latest;
  if (console == nullptr || console->flushing_ != 0) return;
  const char* bytes = console->buffer_;
  std::size_t count = console->used_;
  while (count > 0) {
    // A pipe that polls writable takes PIPE_BUF bytes without blocking; a
    // reader that does not keep up loses the rest rather than delaying the end.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&out, 1, 0) != 1 || (out.revents & POLLOUT) == 0) return;
    ssize_t n = ::write(STDOUT_FILENO, bytes, count < PIPE_BUF ? count : PIPE_BUF);
    if (n <= 0) return;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
}

void PosixConsole::write(const char* bytes, std::size_t count) {
  if (count > kBufferSize - used_) {
    flush();
    if (count >= kBufferSize) {
      write_out(bytes, count);
      return;
    }
  }
  std::memcpy(buffer_ + used_, bytes, count);
  std::atomic_signal_fence(std::memory_order_release);  // the bytes before the count
  used_ += count;
}

void PosixConsole::present() {
  if (!terminal_known_) {
    terminal_ = ::isatty(STDOUT_FILENO) == 1;
    terminal_known_ = true;
  }
  if (terminal_) flush();
}

// When standard output and standard error are one file (a terminal, a file
// or a pipe both were sent to), a line of our own starts after whatever the
// script left unfinished there.
void PosixConsole::start_stderr_line() {
  flush();
  if (!stdout_line_open_) return;
  if (shared_output_ < 0) {
    struct stat out {};
    struct stat err {};
    shared_output_ = ::fstat(STDOUT_FILENO, &out) == 0 && ::fstat(STDERR_FILENO, &err) == 0 &&
                     out.st_dev == err.st_dev && out.st_ino == err.st_ino;
  }
  if (shared_output_ == 1) (void)write_all(STDERR_FILENO, "\n", 1);
  stdout_line_open_ = false;
}

void PosixConsole::notice(const char* text) {
  start_stderr_line();
  (void)write_all(STDERR_FILENO, "zqt: ", 5);
  (void)write_all(STDERR_FILENO, text, std::strlen(text));
  (void)write_all(STDERR_FILENO, "\n", 1);
}

void PosixConsole::diagnostic(const char* line) {
  start_stderr_line();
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
  // A wait while the buffer is written out would write it out again.
  if (flushing_ != 0) return;
  flushing_ = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  write_out(buffer_, used_);
  used_ = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  flushing_ = 0;
}

// Once nobody reads standard output any more, the run stops quietly (the
// terminal restored) and nothing more is written there. Any other failure
// (a full disk, /dev/full, an I/O error) is told once and stops the run too.
void PosixConsole::write_out(const char* bytes, std::size_t count) {
  if (reader_gone_ || failed_ || count == 0) return;
  stdout_line_open_ = bytes[count - 1] != '\n';
  int error = write_all(STDOUT_FILENO, bytes, count);
  if (error == 0) [[likely]]
    return;
  if (error == EPIPE) {
    reader_gone_ = true;
    request_stop(SIGPIPE);
    return;
  }
  failed_ = true;
  const char* reason = std::strerror(error);
  for (const char* part : {"zqt: standard output: cannot write: ", reason, "; the run ends\n"})
    (void)write_all(STDERR_FILENO, part, std::strlen(part));
  request_stop(kStopOutputFailed);
}

}  // namespace zqt
