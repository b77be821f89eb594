// A pseudo-terminal pair for tests: the master plays the person at the
// terminal, the slave is the program's terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace zqt::testing {

struct PtyPair {
  PtyPair() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    const char* name = ::ptsname(master);
    if (name == nullptr) return;
    slave_name = name;
    slave = ::open(name, O_RDWR | O_NOCTTY);
    // A program started on the slave gets it as its standard streams, never
    // these handles themselves.
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    if (slave >= 0) ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  }
  ~PtyPair() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master >= 0 && slave >= 0; }

  void type(const std::string& bytes) const { (void)!::write(master, bytes.data(), bytes.size()); }

  // Everything the program wrote so far, waiting at most `ms` for the first byte.
  std::string drain(int ms) const {
    std::string got;
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, got.empty() ? ms : 0) > 0) {
      char buffer[512];
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  termios mode() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }

  int master = -1;
  int slave = -1;
  std::string slave_name;
};

// Waits (bounded) until `done()` holds; false when the time ran out.
template <typename Done>
bool wait_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::usleep(2000);
  }
  return true;
}

}  // namespace zqt::testing
