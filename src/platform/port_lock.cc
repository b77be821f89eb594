#include "platform/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zqt {
namespace {

// A lock file is short: ten columns of process id and a line end (older
// programs wrote the id without padding).
constexpr std::size_t kLockTextLimit = 64;

bool usable_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::string lock_file_name(const std::string& device_path) {
  std::string name = device_path;
  if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
  while (!name.empty() && name.front() == '/') name.erase(0, 1);
  for (char& c : name)
    if (c == '/') c = '_';
  return "LCK.." + name;
}

pid_t flock_holder(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return 0;
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  // "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"
  char line[256];
  pid_t found = 0;
  for (int lines = 0; found == 0 && lines < 100000 && std::fgets(line, sizeof line, locks) != nullptr;
       ++lines) {
    char kind[16], mode[16], access[16];
    long pid = 0;
    unsigned major_id = 0, minor_id = 0;
    unsigned long inode = 0;
    if (std::sscanf(line, "%*[^:]: %15s %15s %15s %ld %x:%x:%lu", kind, mode, access, &pid, &major_id,
                    &minor_id, &inode) != 7)
      continue;
    if (std::strcmp(kind, "FLOCK") != 0 || pid <= 0 || pid == ::getpid()) continue;
    if (inode == info.st_ino && makedev(major_id, minor_id) == info.st_dev) found = static_cast<pid_t>(pid);
  }
  std::fclose(locks);
  return found;
}

pid_t PortLockFile::read_holder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  char text[kLockTextLimit + 1];
  ssize_t n = ::read(fd, text, kLockTextLimit);
  ::close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  long pid = std::strtol(text, nullptr, 10);
  return pid > 0 && pid <= 0x3fffffff ? static_cast<pid_t>(pid) : 0;
}

PortLockFile::Result PortLockFile::take(const std::string& device_path) {
  release();
  holder_ = 0;
  error_ = 0;
  const std::string* directory = nullptr;
  for (const std::string& d : directories_) {
    if (usable_directory(d)) {
      directory = &d;
      break;
    }
  }
  if (directory == nullptr) return Result::kNoPlace;
  const std::string path = *directory + "/" + lock_file_name(device_path);
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
  // One stale lock file may be in the way; an attempt that meets one again
  // lost a race with another program.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
      error_ = errno;
      ::close(fd);
      if (!written) {
        ::unlink(path.c_str());
        return Result::kFailed;
      }
      taken_ = path;
      return Result::kTaken;
    }
    if (errno != EEXIST) {
      error_ = errno;
      return Result::kFailed;
    }
    const pid_t pid = read_holder(path);
    if (pid == ::getpid()) {  // left by this process: ours already
      taken_ = path;
      return Result::kTaken;
    }
    if (pid > 0 && process_runs(pid)) {
      holder_ = pid;
      return Result::kHeld;
    }
    if (pid == 0) {
      // Unreadable, or being written this moment: a lock file that has just
      // been made is given the benefit of the doubt.
      struct stat info {};
      if (::stat(path.c_str(), &info) == 0 && info.st_size == 0 && attempt == 0) {
        ::usleep(20000);
        continue;
      }
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      error_ = errno;
      return Result::kFailed;
    }
  }
  holder_ = read_holder(path);
  return Result::kHeld;
}

void PortLockFile::release() {
  if (taken_.empty()) return;
  // Only a lock file that still names this process is ours to remove.
  if (read_holder(taken_) == ::getpid()) ::unlink(taken_.c_str());
  taken_.clear();
}

}  // namespace zqt
