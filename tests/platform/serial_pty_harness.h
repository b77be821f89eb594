// A pseudo-terminal pair standing in for a serial device: the program opens
// the slave through ZQT_COM2, the test plays the device on the master.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace zqt::testing {

class PtyPair {
 public:
  PtyPair() {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    // The program under test must not inherit the device side: closing the
    // master has to hang the line up.
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    char name[256];
    if (::ttyname_r(slave_, name, sizeof name) == 0) path_ = name;
  }
  ~PtyPair() {
    close_master();
    if (slave_ >= 0) ::close(slave_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0 && !path_.empty(); }
  const std::string& path() const { return path_; }
  int master() const { return master_; }
  // The test's own handle on the slave: it keeps the device side alive
  // between two commands and lets the test read the line settings.
  int slave() const { return slave_; }

  // Makes "COM2" this device for the program and for PosixSerial.
  void choose_as_port() const { ::setenv("ZQT_COM2", path_.c_str(), 1); }

  void send(const std::string& bytes) const { (void)!::write(master_, bytes.data(), bytes.size()); }

  // What the program sent, until `count` bytes came or `timeout_ms` passed
  // without any.
  std::string receive(std::size_t count, int timeout_ms = 5000) const {
    std::string got;
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, timeout_ms) <= 0) break;
      char buffer[256];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  termios line() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }

  void close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// Another process's hold on the device: an open of its own with a lock.
class OtherHolder {
 public:
  OtherHolder(const std::string& path, int how) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    locked_ = fd_ >= 0 && ::flock(fd_, how | LOCK_NB) == 0;
  }
  ~OtherHolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  OtherHolder(const OtherHolder&) = delete;
  OtherHolder& operator=(const OtherHolder&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace zqt::testing
