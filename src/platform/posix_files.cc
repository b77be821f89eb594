#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/posix_platform.h"
#include "platform/stop_request.h"

namespace zqt {
namespace {

class SystemFileCalls final : public FileCalls {
 public:
  int open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
  ssize_t pread(int fd, void* buffer, size_t count, off_t offset) override {
    return ::pread(fd, buffer, count, offset);
  }
  ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) override {
    return ::pwrite(fd, bytes, count, offset);
  }
  ssize_t read(int fd, void* buffer, size_t count) override { return ::read(fd, buffer, count); }
  int allocate(int fd, off_t offset, off_t length) override {
    return ::fallocate(fd, 0, offset, length) == 0 ? 0 : errno;
  }
};

// An interrupted call is tried again, unless the run is being stopped.
bool retry(int error) { return error == EINTR && stop_requested() == 0; }

// A name created with O_EXCL can lose a race with another program creating
// or removing it; after this many rounds the open gives up.
constexpr int kOpenRounds = 4;

const char kNotRegular[] = "not a regular file";
const char kDanglingLink[] = "symbolic link to a file that does not exist";
const char kPlantedLink[] =
    "symbolic link in a shared sticky directory, owned by neither you nor the directory's owner";
const char kNothingWritten[] = "the file system took no bytes";

// Whether following the symbolic link `path` is safe: in a sticky directory
// that everyone may write to (/tmp), only a link of our own or of the
// directory's owner is followed, so nobody can plant one that sends our
// writes elsewhere. This is the kernel's protected_symlinks rule, applied
// whatever the system's setting.
bool link_may_be_followed(const char* path) {
  struct stat link;
  if (::lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return true;  // the open decides
  std::string dir(path);
  std::size_t slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
  struct stat parent;
  if (::stat(dir.c_str(), &parent) != 0) return false;
  bool shared = (parent.st_mode & S_ISVTX) != 0 && (parent.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == parent.st_uid;
}

}  // namespace

FileCalls& system_file_calls() {
  static SystemFileCalls calls;
  return calls;
}

Files::Handle PosixFiles::fail(int error, const char* reason) {
  error_ = error;
  reason_ = reason;
  return kNoHandle;
}

const char* PosixFiles::last_error() const { return reason_ != nullptr ? reason_ : std::strerror(error_); }

Files::Handle PosixFiles::open_existing(const char* path) {
  int fd;
  do fd = calls_.open(path, O_RDONLY | O_CLOEXEC, 0);
  while (fd < 0 && retry(errno));
  if (fd < 0) return fail(errno);
  // A directory opens for reading here, but it is no file to run.
  struct stat info;
  bool failed = ::fstat(fd, &info) != 0;
  if (failed || S_ISDIR(info.st_mode)) {
    int why = failed ? errno : EISDIR;
    ::close(fd);
    return fail(why);
  }
  return fd;
}

Files::Handle PosixFiles::create_empty(const char* path) {
  int fd;
  do fd = calls_.open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && retry(errno));
  if (fd < 0) return fail(errno);
  return fd;
}

// Keeps `fd` when it is a regular file: a FIFO would block or swallow the
// records, a device would take them somewhere else.
Files::Handle PosixFiles::opened_regular(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(0, kNotRegular);
  }
  // Opened without waiting (a FIFO's open would); plain blocking I/O from here.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

Files::Handle PosixFiles::open_or_create(const char* path, bool& created) {
  created = false;
  constexpr int kOpen = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  for (int round = 0; round < kOpenRounds;) {
    int fd = calls_.open(path, kOpen | O_NOFOLLOW, 0);
    if (fd >= 0) return opened_regular(fd);
    if (retry(errno)) continue;
    if (errno == ELOOP) {
      // A symbolic link: followed only where that is safe, and never to
      // create the file it names.
      if (!link_may_be_followed(path)) return fail(0, kPlantedLink);
      do fd = calls_.open(path, kOpen, 0);
      while (fd < 0 && retry(errno));
      if (fd >= 0) return opened_regular(fd);
      return errno == ENOENT ? fail(0, kDanglingLink) : fail(errno);
    }
    if (errno != ENOENT) return fail(errno);
    fd = calls_.open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    if (retry(errno)) continue;
    if (errno != EEXIST) return fail(errno);
    ++round;  // created by someone else meanwhile (or a link): look again
  }
  return fail(EAGAIN);
}

std::int64_t PosixFiles::size(Handle handle) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return fail(errno);
  return info.st_size;
}

// A record is read or written by one call nearly always: that call comes
// first, with no frame for the loop that takes a short count, a signal or a
// failure.
std::int64_t PosixFiles::read_at(Handle handle, void* buffer, std::size_t count, std::uint64_t offset) {
  if (count == 0) return 0;
  ssize_t n = calls_.pread(handle, buffer, count, static_cast<off_t>(offset));
  if (n == static_cast<ssize_t>(count)) [[likely]]
    return n;
  return read_rest(handle, static_cast<char*>(buffer), count, offset, n);
}

[[gnu::noinline]] std::int64_t PosixFiles::read_rest(Handle handle, char* buffer, std::size_t count,
                                                     std::uint64_t offset, ssize_t n) {
  std::size_t done = 0;
  for (;;) {
    if (n < 0 && errno != EINTR) return fail(errno);  // a stop waits for the read to finish
    if (n == 0) break;
    if (n > 0) done += static_cast<std::size_t>(n);
    if (done >= count) break;
    n = calls_.pread(handle, buffer + done, count - done, static_cast<off_t>(offset + done));
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t PosixFiles::write_at(Handle handle, const void* bytes, std::size_t count, std::uint64_t offset) {
  if (count == 0) return 0;
  ssize_t n = calls_.pwrite(handle, bytes, count, static_cast<off_t>(offset));
  if (n == static_cast<ssize_t>(count)) [[likely]]
    return n;
  return write_rest(handle, static_cast<const char*>(bytes), count, offset, n);
}

[[gnu::noinline]] std::int64_t PosixFiles::write_rest(Handle handle, const char* bytes, std::size_t count,
                                                      std::uint64_t offset, ssize_t n) {
  std::size_t done = 0;
  for (;;) {
    if (n < 0 && errno != EINTR) return fail(errno);  // a stop waits for the write to finish
    if (n == 0) return fail(0, kNothingWritten);
    if (n > 0) done += static_cast<std::size_t>(n);
    if (done >= count) break;
    n = calls_.pwrite(handle, bytes + done, count - done, static_cast<off_t>(offset + done));
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t PosixFiles::read(Handle handle, void* buffer, std::size_t count) {
  for (;;) {
    ssize_t n = calls_.read(handle, buffer, count);
    if (n >= 0) return n;
    if (!retry(errno)) return fail(errno);
  }
}

bool PosixFiles::reserve(Handle handle, std::uint64_t bytes) {
  if (bytes == 0) return true;
  if (bytes > static_cast<std::uint64_t>(INT64_MAX)) {
    fail(EFBIG);
    return false;
  }
  int rc;
  do rc = calls_.allocate(handle, 0, static_cast<off_t>(bytes));
  while (rc == EINTR);
  if (rc == EOPNOTSUPP) return fill_with_zeros(handle, bytes);
  if (rc != 0) {
    fail(rc);
    return false;
  }
  return true;
}

// Where the file system cannot allocate ahead, the zero bytes are written,
// after a look at the free space, so a size that cannot fit fails at once.
bool PosixFiles::fill_with_zeros(Handle handle, std::uint64_t bytes) {
  struct statvfs space;
  if (::fstatvfs(handle, &space) == 0 && space.f_frsize > 0 && space.f_bavail < bytes / space.f_frsize) {
    fail(ENOSPC);
    return false;
  }
  static const char kZeros[65536] = {};
  for (std::uint64_t offset = 0; offset < bytes;) {
    std::size_t chunk =
        bytes - offset < sizeof kZeros ? static_cast<std::size_t>(bytes - offset) : sizeof kZeros;
    if (write_at(handle, kZeros, chunk, offset) < 0) return false;
    offset += chunk;
  }
  return true;
}

bool PosixFiles::remove(const char* path) {
  if (::unlink(path) == 0) return true;
  fail(errno);
  return false;
}

void PosixFiles::close(Handle handle) { ::close(handle); }

}  // namespace zqt
