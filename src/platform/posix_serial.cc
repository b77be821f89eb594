#include "platform/posix_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/line_option.h"
#include "platform/port_notices.h"
#include "platform/serial_settings.h"

namespace zqt {
namespace {

// A write gives up on what has not gone out within 0.21 s.
constexpr int kWriteTimeoutMs = 210;
constexpr std::size_t kPathSize = 4096;

std::int64_t monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int open_device(const char* path) {
  for (;;) {
    int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

bool lock_device(int fd, int how) {
  for (;;) {
    if (::flock(fd, how | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void unlock_and_close(int fd) {
  int saved = errno;
  (void)::flock(fd, LOCK_UN);
  (void)::close(fd);
  errno = saved;
}

bool set_mode(int fd, const termios& mode) {
  for (;;) {
    if (::tcsetattr(fd, TCSANOW, &mode) == 0) return true;
    if (errno != EINTR) return false;
  }
}

class PosixSerial final : public Serial {
 public:
  PosixSerial(const DeviceSetup& setup, Console* console) : setup_(setup), notices_(console) {}
  ~PosixSerial() override { close(); }

  int configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                std::uint16_t stop_bits) override;
  bool open(const char* port) override;
  int receive_count() override;
  int read_byte() override;
  void write(const char* bytes, std::size_t count) override;
  void close() override;
  const char* device() const override { return path_; }
  const char* failure() const override { return notices_.latest(); }

 private:
  // The device path of a port name, into path_.
  bool resolve(const char* port);
  // Opens path_ and checks that it is a terminal; -1 (told) when not.
  int open_terminal(const char* port);
  void notice(const char* port, const char* what, int err) { notices_.tell(port, path_, what, err); }
  // Takes the exclusive lock, applies the settings to an open device, reads
  // them back and raises DTR and RTS.
  bool apply(int fd, const char* port, const LineSettings& settings);

  const DeviceSetup setup_;
  PortNotices notices_;
  int fd_ = -1;
  char path_[kPathSize] = "";
  char port_[16] = "";  // the port name of the open device, for notices
  // Bytes read ahead from the device, handed out one at a time. A receive
  // that ends at a line end may leave some; they stay for the next command
  // on the same device.
  unsigned char in_[256];
  std::size_t in_pos_ = 0;
  std::size_t in_len_ = 0;
  char in_path_[kPathSize] = "";  // the device they came from
};

bool PosixSerial::resolve(const char* port) {
  char variable[64];
  const char* chosen = nullptr;
  if (!setup_.path.empty()) {
    chosen = setup_.path.c_str();
  } else if (serial_device_variable(port, variable, sizeof variable)) {
    chosen = std::getenv(variable);
  }
  if (serial_device_path(port, chosen, path_, sizeof path_)) return true;
  path_[0] = '\0';
  notice(port, "no device for this port name", 0);
  return false;
}

int PosixSerial::open_terminal(const char* port) {
  int fd = open_device(path_);
  if (fd < 0) {
    notice(port, "cannot open", errno);
    return -1;
  }
  if (!::isatty(fd)) {
    notice(port, "not a terminal device", errno);
    (void)::close(fd);
    return -1;
  }
  return fd;
}

bool PosixSerial::apply(int fd, const char* port, const LineSettings& settings) {
  if (!lock_device(fd, LOCK_EX)) {
    if (errno == EWOULDBLOCK) {
      notice(port, "locked by another process, line settings not changed", 0);
    } else {
      notice(port, "cannot lock", errno);
    }
    return false;
  }
  termios present{};
  termios wanted{};
  if (::tcgetattr(fd, &present) != 0) {
    notice(port, "cannot read the line settings", errno);
    return false;
  }
  if (!build_termios(settings, present, wanted)) {
    notice(port, "unsupported line settings", 0);
    return false;
  }
  if (!set_mode(fd, wanted)) {
    notice(port, "cannot set the line settings", errno);
    return false;
  }
  termios read_back{};
  if (::tcgetattr(fd, &read_back) != 0 || !termios_took(wanted, read_back)) {
    if (setup_.line_given) {
      std::string what = "the device did not take the line settings " + line_option_text(settings);
      notice(port, what.c_str(), 0);
    } else {
      notice(port, "the device did not take the line settings", 0);
    }
    return false;
  }
  int lines = TIOCM_DTR | TIOCM_RTS;
  for (;;) {
    if (::ioctl(fd, TIOCMBIS, &lines) == 0) break;
    if (errno == EINTR) continue;
    // A device without modem-control lines (a pseudo-terminal, some USB
    // adapters) has nothing to raise.
    if (errno == ENOTTY || errno == EINVAL) break;
    notice(port, "cannot raise DTR and RTS", errno);
    return false;
  }
  return true;
}

int PosixSerial::configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                           std::uint16_t stop_bits) {
  if (!resolve(port)) return 1;
  const LineSettings settings =
      setup_.line_given ? setup_.line : LineSettings{bitrate, parity, data_bits, stop_bits};
  termios scratch{};
  if (!build_termios(settings, termios{}, scratch)) {
    if (setup_.line_given) {
      std::string what = "unsupported line settings " + line_option_text(settings);
      notice(port, what.c_str(), 0);
    } else {
      notice(port, "unsupported line settings", 0);
    }
    return 1;
  }
  int fd = open_terminal(port);
  if (fd < 0) return 1;
  bool ok = apply(fd, port, settings);
  unlock_and_close(fd);
  if (ok) notices_.forget();
  return ok ? 0 : 1;
}

bool PosixSerial::open(const char* port) {
  close();
  if (!resolve(port)) return false;
  int fd = open_terminal(port);
  if (fd < 0) return false;
  if (!lock_device(fd, LOCK_SH)) {
    notice(port, errno == EWOULDBLOCK ? "locked by another process" : "cannot lock",
           errno == EWOULDBLOCK ? 0 : errno);
    (void)::close(fd);
    return false;
  }
  // Modem-status lines are never waited for, even when the port was not
  // configured by this program.
  termios mode{};
  if (::tcgetattr(fd, &mode) == 0 && (mode.c_cflag & CLOCAL) == 0) {
    mode.c_cflag |= CLOCAL;
    (void)set_mode(fd, mode);
  }
  fd_ = fd;
  std::snprintf(port_, sizeof port_, "%s", port);
  if (std::strcmp(in_path_, path_) != 0) {
    in_pos_ = in_len_ = 0;
    std::memcpy(in_path_, path_, sizeof path_);
  }
  return true;
}

int PosixSerial::receive_count() {
  if (fd_ < 0) return 0;
  if (in_pos_ < in_len_) return static_cast<int>(in_len_ - in_pos_);
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return waiting;
}

int PosixSerial::read_byte() {
  if (fd_ < 0) return -1;
  if (in_pos_ == in_len_) {
    ssize_t n;
    do {
      n = ::read(fd_, in_, sizeof in_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return -1;
    in_pos_ = 0;
    in_len_ = static_cast<std::size_t>(n);
  }
  return in_[in_pos_++];
}

void PosixSerial::write(const char* bytes, std::size_t count) {
  if (fd_ < 0) return;
  const std::size_t total = count;
  const std::int64_t deadline = monotonic_ms() + kWriteTimeoutMs;
  int err = 0;
  // A short write or an interrupted one goes on with the rest.
  while (count > 0) {
    ssize_t n = ::write(fd_, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {  // the device is gone
      err = n == 0 ? EIO : errno;
      break;
    }
    std::int64_t left = deadline - monotonic_ms();
    if (left <= 0) break;
    pollfd p{fd_, POLLOUT, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready == 0) break;
    if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      err = EIO;
      break;
    }
  }
  if (count == 0) return;
  char what[160];
  if (err != 0) {
    std::snprintf(what, sizeof what, "%zu of %zu bytes not sent", count, total);
  } else {
    std::snprintf(what, sizeof what,
                  "%zu of %zu bytes not taken by the device within %d ms (held back by XOFF?), dropped",
                  count, total, kWriteTimeoutMs);
  }
  notices_.forget();  // every lost transmit is told
  notice(port_, what, err);
}

void PosixSerial::close() {
  if (fd_ < 0) return;
  unlock_and_close(fd_);
  fd_ = -1;
}

}  // namespace

std::unique_ptr<Serial> make_posix_serial(const DeviceSetup& setup, Console* console) {
  return std::make_unique<PosixSerial>(setup, console);
}

}  // namespace zqt
