// The POSIX implementations of the platform services.
#pragma once

#include <csignal>
#include <memory>

#include "platform/file_calls.h"
#include "platform/platform.h"
#include "platform/port_setup.h"

namespace zqt {

// The clock of code that has none handed to it (a tool's files, a test's
// port): the system's, with no screen to show before its waits.
Clock& system_clock();

class PosixConsole final : public Console {
 public:
  // Standard output that takes nothing for a while is waited for through
  // `clock`.
  explicit PosixConsole(Clock& clock = system_clock());
  ~PosixConsole() override;
  void write(const char* bytes, std::size_t count) override;
  void flush() override;
  // Flushes only when standard output is a terminal: output to a file or a
  // pipe goes out in full buffers (and before anything that waits).
  void present() override;
  // Written to standard error as "zqt: TEXT" and a line end.
  void notice(const char* text) override;
  // Written to standard error as it is, with a line end.
  void diagnostic(const char* line) override;
  // True when standard output and standard error are the same terminal.
  bool diagnostics_on_screen() override;
  bool failed() const override { return failed_; }

  // For a process that must end at once (a second stop signal): writes what
  // the latest console holds to standard output, as far as it takes it
  // without waiting. Async-signal-safe.
  static void write_pending_now();

 private:
  void write_out(const char* bytes, std::size_t count);
  // 0 when every byte was written, else the error that stopped it (EPIPE:
  // the reader has gone).
  int write_all(int fd, const char* bytes, std::size_t count);
  // Waits until `fd` takes bytes again; false when it will not.
  bool wait_writable(int fd);
  void start_stderr_line();

  static constexpr std::size_t kBufferSize = 8192;
  Clock& clock_;
  char buffer_[kBufferSize];
  // Bytes of buffer_ in use; a signal handler may read it, so it grows only
  // after the bytes are in place.
  std::size_t used_ = 0;
  // Set while flush() writes buffer_ out: the handler then leaves it alone.
  volatile std::sig_atomic_t flushing_ = 0;
  bool terminal_ = false;
  bool terminal_known_ = false;
  bool reader_gone_ = false;
  bool failed_ = false;  // a write failed for another reason (told on standard error)
  // The last byte written to standard output was no LF.
  bool stdout_line_open_ = false;
  // Whether standard output and standard error are one file; -1: not known yet.
  int shared_output_ = -1;
};

class PosixFiles final : public Files {
 public:
  explicit PosixFiles(FileCalls& calls = system_file_calls(), Clock& clock = system_clock())
      : calls_(calls), clock_(clock) {}
  Handle open_existing(const char* path) override;
  Handle open_append(const char* path, AppendTarget& target) override;
  std::int64_t append(Handle handle, const void* bytes, std::size_t count) override;
  bool truncate(Handle handle) override;
  Handle open_or_create(const char* path, bool& created) override;
  bool identify(const char* path, FileId& id) override;
  bool identify(Handle handle, FileId& id) override;
  std::int64_t size(Handle handle) override;
  std::int64_t read_at(Handle handle, void* buffer, std::size_t count, std::uint64_t offset) override;
  std::int64_t write_at(Handle handle, const void* bytes, std::size_t count, std::uint64_t offset) override;
  std::int64_t read(Handle handle, void* buffer, std::size_t count) override;
  bool reserve(Handle handle, std::uint64_t bytes) override;
  bool extend(Handle handle, std::uint64_t size) override;
  bool sync(Handle handle) override;
  bool sync_directory_of(const char* path) override;
  bool remove(const char* path) override;
  void close(Handle handle) override;
  const char* last_error() const override;

 private:
  // Records a failure (an errno value, or a reason of our own) and gives
  // the value to return.
  Handle fail(int error, const char* reason = nullptr);
  Handle opened_regular(int fd, const char* path);
  Handle opened_for_append(int fd, const char* path, int flags, AppendTarget& target);
  // Waits until `fd` takes more bytes; false at the deadline or a stop.
  bool wait_writable(int fd, std::uint64_t deadline_ms);
  // Waits a bounded time until a FIFO or a pipe has bytes or has ended.
  bool wait_readable(int fd);
  bool fill_with_zeros(Handle handle, std::uint64_t bytes);
  // A positioned read or write after its first call returned `n`.
  std::int64_t read_rest(Handle handle, char* buffer, std::size_t count, std::uint64_t offset, ssize_t n);
  std::int64_t write_rest(Handle handle, const char* bytes, std::size_t count, std::uint64_t offset,
                          ssize_t n);

  FileCalls& calls_;
  Clock& clock_;
  int error_ = 0;
  const char* reason_ = nullptr;
};

class PosixClock final : public Clock {
 public:
  std::uint64_t monotonic_ms() override;
  std::int64_t wall_clock_ms() override;

 protected:
  int wait_for_sources(WaitSource* sources, std::size_t count, std::uint64_t deadline_ms,
                       OnStop on_stop) override;
};

class PosixSpeaker final : public Speaker {
 public:
  explicit PosixSpeaker(Clock& clock) : clock_(clock) {}
  void beep(std::uint32_t frequency_hz, std::uint32_t duration_ms) override;

 private:
  Clock& clock_;
};

// Everything the program needs, built for this process: the keyboard reads
// standard input, the console writes standard output, the serial port is
// the one `port` chose.
class PosixServices {
 public:
  explicit PosixServices(const PortSetup& port = {});
  ~PosixServices();
  Platform& platform() { return platform_; }

 private:
  // Every wait goes through the clock, which writes the console's output
  // out before it waits.
  PosixClock clock_;
  PosixConsole console_{clock_};
  std::unique_ptr<Keyboard> keyboard_;
  PosixFiles files_{system_file_calls(), clock_};
  PosixSpeaker speaker_{clock_};
  std::unique_ptr<Serial> serial_;
  Platform platform_;
};

}  // namespace zqt
