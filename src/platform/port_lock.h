// Holding a serial device for the whole run: flock(2) on the open
// descriptor keeps out every program that locks the device that way, and a
// lock file as serial programs on this system keep them (LCK..ttyS0 in
// /run/lock or /var/lock, holding the owner's process id in ten columns)
// keeps out those that look there instead.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace zqt {

// The lock file's name for a device path: "LCK.." and the path below /dev,
// with every further '/' as '_' (/dev/ttyS0: LCK..ttyS0, /dev/pts/4:
// LCK..pts_4).
std::string lock_file_name(const std::string& device_path);

// The process that holds a flock(2) lock on the file open at `fd`, as
// /proc/locks tells it; 0 when unknown.
pid_t flock_holder(int fd);

class PortLockFile {
 public:
  enum class Result {
    kTaken,    // the lock file holds our process id
    kHeld,     // a live process holds it: holder()
    kNoPlace,  // no lock directory exists or may be written: nothing to take
    kFailed,   // the lock file could not be made: error()
  };
  // `directories`: where lock files may live, the first one that exists and
  // may be written being used.
  explicit PortLockFile(std::vector<std::string> directories = {"/run/lock", "/var/lock"})
      : directories_(std::move(directories)) {}
  ~PortLockFile() { release(); }
  PortLockFile(const PortLockFile&) = delete;
  PortLockFile& operator=(const PortLockFile&) = delete;

  // Takes the lock file of `device_path` (a path with symbolic links
  // resolved). A lock file of a process that no longer runs is removed
  // first.
  Result take(const std::string& device_path);
  // The process id a live lock file named (after kHeld); 0 when unknown.
  pid_t holder() const { return holder_; }
  int error() const { return error_; }
  // Removes the lock file this object took, if any.
  void release();

 private:
  // The process id a lock file names; 0 when none can be read.
  static pid_t read_holder(const std::string& path);

  std::vector<std::string> directories_;
  std::string taken_;  // the lock file this object made
  pid_t holder_ = 0;
  int error_ = 0;
};

}  // namespace zqt
