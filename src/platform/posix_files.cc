#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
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
  ssize_t write(int fd, const void* bytes, size_t count) override { return ::write(fd, bytes, count); }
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

const char kPlantedFile[] =
    "file in a shared sticky directory, owned by neither you nor the directory's owner";
const char kUnreadFifo[] = "a FIFO that no program reads";

// The directory that holds `path`.
std::string directory_of(const char* path) {
  std::string dir(path);
  std::size_t slash = dir.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
}

// Whether what `path` names, owned by `owner`, may be trusted: in a sticky
// directory that everyone may write to (/tmp), only what belongs to us or to
// the directory's owner is, so nobody can plant a file or a link there that
// takes our writes. For links this is the kernel's protected_symlinks rule,
// applied whatever the system's setting.
bool owner_trusted(const char* path, uid_t owner) {
  struct stat parent;
  if (::stat(directory_of(path).c_str(), &parent) != 0) return false;
  bool shared = (parent.st_mode & S_ISVTX) != 0 && (parent.st_mode & S_IWOTH) != 0;
  return !shared || owner == ::geteuid() || owner == parent.st_uid;
}

// Whether following the symbolic link `path` is safe (see owner_trusted).
bool link_may_be_followed(const char* path) {
  struct stat link;
  if (::lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return true;  // the open decides
  return owner_trusted(path, link.st_uid);
}

const char kDevice[] = "a device, not a file";
const char kUnwrittenFifo[] = "a FIFO that no program wrote to within 30 seconds";
// How long the open of a FIFO or a pipe waits for its first bytes.
constexpr std::uint64_t kFifoWaitMs = 30000;

// How long an append waits for a pipe or a terminal that takes nothing.
constexpr std::uint64_t kAppendWaitMs = 10000;

FileId id_of(const struct stat& info) {
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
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
  // Without waiting: a FIFO's open would wait for a writer for ever.
  do fd = calls_.open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  while (fd < 0 && retry(errno));
  if (fd < 0) return fail(errno);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    int why = errno;
    ::close(fd);
    return fail(why);
  }
  // A directory opens for reading here, but it is no file to run; a device
  // (/dev/zero, a terminal) is no file either and may never end.
  const char* refused = S_ISDIR(info.st_mode)                            ? std::strerror(EISDIR)
                        : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? kDevice
                        : S_ISFIFO(info.st_mode) && !wait_readable(fd)   ? kUnwrittenFifo
                                                                         : nullptr;
  if (refused != nullptr) {
    ::close(fd);
    return fail(0, refused);
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool PosixFiles::wait_readable(int fd) {
  // Bytes, the writer's end, or an error that the read tells.
  return clock_.wait_for(fd, POLLIN, clock_.monotonic_ms() + kFifoWaitMs) != 0;
}

// Keeps `fd` when it is a regular file: a FIFO would block or swallow the
// records, a device would take them somewhere else.
Files::Handle PosixFiles::opened_regular(int fd, const char* path) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(0, kNotRegular);
  }
  if (!owner_trusted(path, info.st_uid)) {
    ::close(fd);
    return fail(0, kPlantedFile);
  }
  // Opened without waiting (a FIFO's open would); plain blocking I/O from here.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Says what `fd` is. A FIFO or a pipe is opened again for writing only:
// open for reading too, it would have a reader in us and never tell that
// nobody else reads it.
Files::Handle PosixFiles::opened_for_append(int fd, const char* path, int flags, AppendTarget& target) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    int why = errno;
    ::close(fd);
    return fail(why);
  }
  if (S_ISFIFO(info.st_mode) && (flags & O_ACCMODE) == O_RDWR) {
    ::close(fd);
    flags = (flags & ~O_ACCMODE) | O_WRONLY;
    do fd = calls_.open(path, flags, 0);
    while (fd < 0 && retry(errno));
    if (fd < 0) return errno == ENXIO ? fail(0, kUnreadFifo) : fail(errno);
    struct stat again;
    if (::fstat(fd, &again) != 0 || !(id_of(again) == id_of(info))) {
      ::close(fd);
      return fail(EAGAIN);  // the name was given to another file meanwhile
    }
  }
  if (S_ISREG(info.st_mode) && !owner_trusted(path, info.st_uid)) {
    ::close(fd);
    return fail(0, kPlantedFile);
  }
  target.id = id_of(info);
  target.regular = S_ISREG(info.st_mode);
  target.readable = (flags & O_ACCMODE) == O_RDWR;
  target.size = info.st_size;
  return fd;
}

Files::Handle PosixFiles::open_append(const char* path, AppendTarget& target) {
  target = AppendTarget{};
  constexpr int kOpen = O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // Opens an existing file, for reading too where that is allowed, to look
  // at what it holds. -1 with errno when the open fails, -2 when what it
  // opened may not be used (the reason recorded).
  auto open_as = [&](int follow) {
    int flags = O_RDWR | kOpen | follow;
    int fd;
    do fd = calls_.open(path, flags, 0);
    while (fd < 0 && retry(errno));
    if (fd < 0 && errno == EACCES) {
      flags = O_WRONLY | kOpen | follow;
      do fd = calls_.open(path, flags, 0);
      while (fd < 0 && retry(errno));
    }
    if (fd < 0) return -1;
    fd = opened_for_append(fd, path, flags, target);
    return fd >= 0 ? fd : -2;
  };
  // Why an open of an existing name failed.
  auto failed_open = [&](int fd) {
    if (fd == -2) return kNoHandle;
    return errno == ENXIO ? fail(0, kUnreadFifo) : fail(errno);
  };
  for (int round = 0; round < kOpenRounds;) {
    int fd = open_as(O_NOFOLLOW);
    if (fd >= 0) return fd;
    if (fd == -1 && errno == ELOOP) {
      // A symbolic link: followed only where that is safe, and never to
      // create the file it names.
      if (!link_may_be_followed(path)) return fail(0, kPlantedLink);
      fd = open_as(0);
      if (fd >= 0) return fd;
      return fd == -1 && errno == ENOENT ? fail(0, kDanglingLink) : failed_open(fd);
    }
    if (fd == -2 || errno != ENOENT) return failed_open(fd);
    do fd = calls_.open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kOpen, 0666);
    while (fd < 0 && retry(errno));
    if (fd >= 0) {
      target.created = true;
      return opened_for_append(fd, path, O_RDWR | kOpen, target);
    }
    if (errno != EEXIST) return fail(errno);
    ++round;  // created by someone else meanwhile (or a link): look again
  }
  return fail(EAGAIN);
}

std::int64_t PosixFiles::append(Handle handle, const void* bytes, std::size_t count) {
  const char* next = static_cast<const char*>(bytes);
  std::size_t left = count;
  std::uint64_t deadline = 0;  // 0: no wait begun
  while (left > 0) {
    ssize_t n = calls_.write(handle, next, left);
    if (n > 0) {
      next += n;
      left -= static_cast<std::size_t>(n);
      deadline = 0;  // it moves: a wait starts anew
      continue;
    }
    if (n == 0) return fail(0, kNothingWritten);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return fail(errno);
    if (deadline == 0) deadline = clock_.monotonic_ms() + kAppendWaitMs;
    if (!wait_writable(handle, deadline)) return fail(EAGAIN);
  }
  return static_cast<std::int64_t>(count);
}

bool PosixFiles::wait_writable(int fd, std::uint64_t deadline_ms) {
  // Writable, or an error that the next write tells.
  return clock_.wait_for(fd, POLLOUT, deadline_ms) != 0;
}

bool PosixFiles::truncate(Handle handle) {
  int rc;
  do rc = ::ftruncate(handle, 0);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return true;
  fail(errno);
  return false;
}

bool PosixFiles::identify(const char* path, FileId& id) {
  struct stat info;
  if (::stat(path, &info) != 0) {
    fail(errno);
    return false;
  }
  id = id_of(info);
  return true;
}

bool PosixFiles::identify(Handle handle, FileId& id) {
  struct stat info;
  if (::fstat(handle, &info) != 0) {
    fail(errno);
    return false;
  }
  id = id_of(info);
  return true;
}

Files::Handle PosixFiles::open_or_create(const char* path, bool& created) {
  created = false;
  constexpr int kOpen = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  for (int round = 0; round < kOpenRounds;) {
    int fd = calls_.open(path, kOpen | O_NOFOLLOW, 0);
    if (fd >= 0) return opened_regular(fd, path);
    if (retry(errno)) continue;
    if (errno == ELOOP) {
      // A symbolic link: followed only where that is safe, and never to
      // create the file it names.
      if (!link_may_be_followed(path)) return fail(0, kPlantedLink);
      do fd = calls_.open(path, kOpen, 0);
      while (fd < 0 && retry(errno));
      if (fd >= 0) return opened_regular(fd, path);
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

bool PosixFiles::extend(Handle handle, std::uint64_t size) {
  std::int64_t now = this->size(handle);
  if (now < 0) return false;
  if (size <= static_cast<std::uint64_t>(now)) return true;
  if (size > static_cast<std::uint64_t>(INT64_MAX)) {
    fail(EFBIG);
    return false;
  }
  std::uint64_t more = size - static_cast<std::uint64_t>(now);
  int rc;
  do rc = calls_.allocate(handle, static_cast<off_t>(now), static_cast<off_t>(more));
  while (rc == EINTR);
  if (rc == EOPNOTSUPP) {
    // The writes of the zero bytes take the space; a look at the free space
    // first, so a size that cannot fit fails before any is written.
    struct statvfs space;
    if (::fstatvfs(handle, &space) == 0 && space.f_frsize > 0 && space.f_bavail < more / space.f_frsize) {
      fail(ENOSPC);
      return false;
    }
    return true;
  }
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

bool PosixFiles::sync(Handle handle) {
  int rc;
  do rc = ::fdatasync(handle);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return true;
  fail(errno);
  return false;
}

bool PosixFiles::sync_directory_of(const char* path) {
  int fd;
  do fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    fail(errno);
    return false;
  }
  int rc;
  do rc = ::fsync(fd);
  while (rc != 0 && errno == EINTR);
  int why = errno;
  ::close(fd);
  if (rc == 0) return true;
  fail(why);
  return false;
}

bool PosixFiles::remove(const char* path) {
  if (::unlink(path) == 0) return true;
  fail(errno);
  return false;
}

void PosixFiles::close(Handle handle) { ::close(handle); }

}  // namespace zqt
