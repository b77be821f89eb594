// The system calls behind PosixFiles, as one small interface: the program
// uses the real calls, tests put in calls that fail (ENOSPC, EIO, EINTR,
// EAGAIN) or write short, to prove how each case is handled.
#pragma once

#include <sys/types.h>

namespace zqt {

class FileCalls {
 public:
  virtual ~FileCalls() = default;
  // As open(2), pread(2), pwrite(2) and read(2): -1 and errno on failure.
  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t pread(int fd, void* buffer, size_t count, off_t offset) = 0;
  virtual ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) = 0;
  virtual ssize_t read(int fd, void* buffer, size_t count) = 0;
  // As write(2): -1 and errno on failure.
  virtual ssize_t write(int fd, const void* bytes, size_t count) = 0;
  // As fallocate(2) with mode 0: 0, or the error number (EOPNOTSUPP where
  // the file system cannot allocate ahead).
  virtual int allocate(int fd, off_t offset, off_t length) = 0;
};

// The real calls.
FileCalls& system_file_calls();

}  // namespace zqt
