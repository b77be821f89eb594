#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_platform.h"

namespace zqt {

Files::Handle PosixFiles::open_existing(const char* path) {
  int fd;
  do fd = ::open(path, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoHandle;
  // A directory opens for reading here, but it is no file to run.
  struct stat info;
  bool failed = ::fstat(fd, &info) != 0;
  if (failed || S_ISDIR(info.st_mode)) {
    int why = failed ? errno : EISDIR;
    ::close(fd);
    errno = why;
    return kNoHandle;
  }
  return fd;
}

Files::Handle PosixFiles::create_empty(const char* path) {
  int fd;
  do fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoHandle : fd;
}

Files::Handle PosixFiles::open_or_create(const char* path, bool& created) {
  created = false;
  for (;;) {
    int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    if (errno != ENOENT) return kNoHandle;
    fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    if (errno != EEXIST && errno != EINTR) return kNoHandle;
    // Created by someone else meanwhile: open it as existing.
  }
}

std::int64_t PosixFiles::size(Handle handle) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return -1;
  return info.st_size;
}

std::int64_t PosixFiles::read_at(Handle handle, void* buffer, std::size_t count, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n =
        ::pread(handle, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<std::int64_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t PosixFiles::write_at(Handle handle, const void* bytes, std::size_t count, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(handle, static_cast<const char*>(bytes) + done, count - done,
                         static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<std::int64_t>(done) : -1;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

void PosixFiles::close(Handle handle) { ::close(handle); }

}  // namespace zqt
