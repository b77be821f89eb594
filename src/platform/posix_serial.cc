#include "platform/posix_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/device_access.h"
#include "platform/line_option.h"
#include "platform/port_lock.h"
#include "platform/port_notices.h"
#include "platform/posix_platform.h"
#include "platform/reopen_pacing.h"
#include "platform/serial_devices.h"
#include "platform/serial_settings.h"
#include "platform/stop_request.h"

namespace zqt {
namespace {

// A write gives up on what has not gone out within 0.21 s.
constexpr int kWriteTimeoutMs = 210;
constexpr std::size_t kPathSize = 4096;
// Bytes read from the device in one step; a receive takes them from here.
constexpr std::size_t kReadAhead = 4096;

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

bool set_mode(int fd, const termios& mode) {
  for (;;) {
    if (::tcsetattr(fd, TCSANOW, &mode) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool same_settings(const LineSettings& a, const LineSettings& b) {
  return a.bitrate == b.bitrate && a.parity == b.parity && a.data_bits == b.data_bits &&
         a.stop_bits == b.stop_bits && a.flow == b.flow;
}

class PosixSerial final : public Serial {
 public:
  PosixSerial(const DeviceSetup& setup, Console* console, Clock& clock)
      : setup_(setup),
        clock_(clock),
        notices_(console),
        lock_file_(setup.lock_directories.empty() ? std::vector<std::string>{"/run/lock", "/var/lock"}
                                                  : setup.lock_directories) {
    path_[0] = '\0';
  }
  ~PosixSerial() override { release(); }

  int configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                std::uint16_t stop_bits) override;
  bool open(const char* port) override { return hold(port); }
  int receive_count() override;
  int read_byte() override;
  bool wait_input(std::uint32_t timeout_ms) override;
  SerialSent write(const char* bytes, std::size_t count) override;
  void close() override {}
  void release() override;
  const char* device() const override { return path_; }
  const char* failure() const override { return notices_.latest(); }
  bool held_elsewhere() const override { return held_elsewhere_; }
  std::uint32_t transmits_lost() const override { return transmits_lost_; }
  void listen(SerialListener* listener) override { notices_.listen(listener); }

 private:
  // The device path of a port name, into path_.
  bool resolve(const char* port);
  // Opens, checks and locks the device of `port` unless it is held already
  // (with --wait-port, waits for it).
  bool hold(const char* port);
  // Opens, checks and locks the device of `port` now; false (told, with
  // absent_ or held_elsewhere_ set when that was why) when it cannot.
  bool take(const char* port);
  // Opens path_ and checks that it is a terminal; -1 (told) when not.
  int open_terminal(const char* port);
  void advise_on_permission(const char* port);
  // Takes the run's locks on the open device; false (told) when another
  // program holds it.
  bool lock(int fd, const char* port);
  void notice(const char* port, const char* what, int err) { notices_.tell(port, path_, what, err); }
  // Applies the settings to the held device, reads them back and raises
  // DTR and RTS.
  bool apply(const char* port, const LineSettings& settings);
  // Whether the held device still serves: it has not hung up, and its
  // name still stands for it. When not, it is let go (lost()).
  bool still_held();
  // The held device failed: the descriptor and the locks are let go, that
  // is told once, and the next command opens the device again by its name.
  void lost(const char* what, int err);
  // Reads into in_; a read of nothing from a line that hung up loses it.
  ssize_t read_ahead();

  const DeviceSetup setup_;
  Clock& clock_;
  PortNotices notices_;
  PortLockFile lock_file_;
  int fd_ = -1;
  char port_[16] = "";  // the port name of the held device
  bool held_elsewhere_ = false;
  bool absent_ = false;  // the last open failed because the device is not there
  long holder_ = 0;      // the process that holds the device, when known
  bool permission_advised_ = false;
  bool settings_applied_ = false;  // the settings below were applied to fd_
  dev_t held_device_ = 0;          // the device number of fd_
  bool worked_ = false;            // data went over fd_
  ReopenPacing pacing_;
  LineSettings applied_;
  int applied_result_ = 0;
  std::uint32_t transmits_lost_ = 0;
  std::size_t in_pos_ = 0;
  std::size_t in_len_ = 0;
  // The buffers come last and are not filled first: a run that never uses
  // its port touches none of their pages.
  char path_[kPathSize];  // NUL-terminated; empty until a port name is resolved
  // Bytes read ahead from the device, handed out one at a time. A receive
  // that ends at a line end leaves the rest for the next receive.
  unsigned char in_[kReadAhead];
};

bool PosixSerial::resolve(const char* port) {
  char variable[64];
  const char* chosen = nullptr;
  if (!setup_.usb.empty()) {
    std::string found;
    const std::string why = find_usb_device(setup_.usb, list_serial_devices(setup_.device_root), found);
    found.insert(0, setup_.device_root);
    if (why.empty() && found.size() < sizeof path_) {
      std::snprintf(path_, sizeof path_, "%s", found.c_str());
      return true;
    }
    std::snprintf(path_, sizeof path_, "%s", setup_.usb.c_str());
    notice(port, why.c_str(), 0);
    absent_ = why.find("matches no") != std::string::npos || why.find("has no USB") != std::string::npos;
    return false;
  }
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

// Once a run: which group may use the device, and how to join it.
void PosixSerial::advise_on_permission(const char* port) {
  if (permission_advised_) return;
  permission_advised_ = true;
  DeviceAccess access;
  if (!look_up_device_access(path_, access)) return;
  std::string advice = device_access_advice(access);
  if (!advice.empty()) notices_.advise(port, path_, advice.c_str());
}

int PosixSerial::open_terminal(const char* port) {
  int fd = open_device(path_);
  if (fd < 0) {
    const int err = errno;
    notice(port, "cannot open", err);
    absent_ = err == ENOENT || err == ENODEV || err == ENXIO;
    if (err == EACCES) advise_on_permission(port);
    return -1;
  }
  if (!::isatty(fd)) {
    notice(port, "not a terminal device", errno);
    (void)::close(fd);
    return -1;
  }
  return fd;
}

bool PosixSerial::lock(int fd, const char* port) {
  char what[256];
  if (!lock_device(fd, setup_.share ? LOCK_SH : LOCK_EX)) {
    if (errno != EWOULDBLOCK) {
      notice(port, "cannot lock", errno);
      return false;
    }
    held_elsewhere_ = true;
    const pid_t holder = flock_holder(fd);
    holder_ = holder;
    if (holder > 0) {
      std::snprintf(what, sizeof what, "in use: held by process %ld", static_cast<long>(holder));
    } else {
      std::snprintf(what, sizeof what, "in use: held by another process");
    }
    notice(port, what, 0);
    return false;
  }
  if (setup_.share) return true;
  char real[kPathSize];
  const std::string device = ::realpath(path_, real) != nullptr ? real : path_;
  switch (lock_file_.take(device)) {
    case PortLockFile::Result::kTaken:
    case PortLockFile::Result::kNoPlace:
      return true;
    case PortLockFile::Result::kFailed:
      // Without a lock file the flock still keeps out every program that
      // locks the device that way.
      std::snprintf(what, sizeof what, "cannot write the lock file %s", lock_file_name(device).c_str());
      notice(port, what, lock_file_.error());
      return true;
    case PortLockFile::Result::kHeld:
      break;
  }
  held_elsewhere_ = true;
  holder_ = lock_file_.holder();
  if (lock_file_.holder() > 0) {
    std::snprintf(what, sizeof what, "in use: held by process %ld (lock file %s)",
                  static_cast<long>(lock_file_.holder()), lock_file_name(device).c_str());
  } else {
    std::snprintf(what, sizeof what, "in use: held by another process (lock file %s)",
                  lock_file_name(device).c_str());
  }
  notice(port, what, 0);
  return false;
}

bool PosixSerial::hold(const char* port) {
  if (fd_ >= 0 && std::strcmp(port, port_) == 0 && still_held()) return true;
  release();
  // A port that keeps failing is not opened again in a tight loop.
  if (pacing_.not_before_ms() != 0) clock_.sleep_until(pacing_.not_before_ms());
  const std::uint64_t give_up = setup_.waiting.deadline(clock_.monotonic_ms());
  for (bool told = false;;) {
    if (take(port)) return true;
    // --wait-port: a device that is not there, or that another program
    // holds, is tried again until it can be had.
    const std::uint64_t now = clock_.monotonic_ms();
    if (!setup_.waiting.on || !(absent_ || held_elsewhere_) || stop_requested() != 0 || now >= give_up)
      return false;
    if (!told) {
      told = true;
      char what[128];
      if (absent_) {
        std::snprintf(what, sizeof what, "waiting for the device to appear (--wait-port)");
      } else if (holder_ > 0) {
        std::snprintf(what, sizeof what, "waiting for process %ld to let the device go (--wait-port)",
                      holder_);
      } else {
        std::snprintf(what, sizeof what, "waiting for the other program to let the device go (--wait-port)");
      }
      notices_.tell(port, path_, what);
    }
    clock_.sleep_until(std::min(now + kPortRetryMs, give_up));
  }
}

bool PosixSerial::take(const char* port) {
  held_elsewhere_ = false;
  absent_ = false;
  holder_ = 0;
  if (!resolve(port)) return false;
  int fd = open_terminal(port);
  if (fd < 0) return false;
  if (!lock(fd, port)) {
    (void)::close(fd);
    return false;
  }
  // Modem-status lines are never waited for, even before the settings are
  // applied or when they cannot be.
  termios mode{};
  if (::tcgetattr(fd, &mode) == 0 && (mode.c_cflag & CLOCAL) == 0) {
    mode.c_cflag |= CLOCAL;
    (void)set_mode(fd, mode);
  }
  fd_ = fd;
  struct stat info {};
  held_device_ = ::fstat(fd, &info) == 0 ? info.st_rdev : 0;
  worked_ = false;
  std::snprintf(port_, sizeof port_, "%s", port);
  in_pos_ = in_len_ = 0;
  settings_applied_ = false;
  return true;
}

bool PosixSerial::still_held() {
  WaitSource line{fd_, 0, 0};
  (void)poll_sources(&line, 1, 0);
  if ((line.ready & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    lost("the device hung up or went away", 0);
    return false;
  }
  struct stat info {};
  if (::stat(path_, &info) != 0) {
    lost("the device went away", errno);
    return false;
  }
  if (info.st_rdev != held_device_) {
    lost("the device name now stands for another device", 0);
    return false;
  }
  return true;
}

void PosixSerial::release() {
  if (fd_ >= 0) {
    int saved = errno;
    (void)::close(fd_);  // the flock goes with the last descriptor
    errno = saved;
  }
  fd_ = -1;
  lock_file_.release();
  settings_applied_ = false;
}

void PosixSerial::lost(const char* what, int err) {
  std::string text = std::string(what) + "; it is opened again at the next command";
  notices_.lost(port_, path_, text.c_str(), err);
  pacing_.lost(clock_.monotonic_ms(), worked_);
  in_pos_ = in_len_ = 0;
  release();
}

bool PosixSerial::apply(const char* port, const LineSettings& settings) {
  termios present{};
  termios wanted{};
  if (::tcgetattr(fd_, &present) != 0) {
    notice(port, "cannot read the line settings", errno);
    return false;
  }
  if (!build_termios(settings, present, wanted)) {
    notice(port, "unsupported line settings", 0);
    return false;
  }
  if (!set_mode(fd_, wanted)) {
    notice(port, "cannot set the line settings", errno);
    return false;
  }
  termios read_back{};
  if (::tcgetattr(fd_, &read_back) != 0 || !termios_took(wanted, read_back)) {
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
    if (::ioctl(fd_, TIOCMBIS, &lines) == 0) break;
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
  const LineSettings settings =
      setup_.line_given ? setup_.line : LineSettings{bitrate, parity, data_bits, stop_bits};
  if (fd_ >= 0 && settings_applied_ && std::strcmp(port, port_) == 0 && same_settings(settings, applied_) &&
      still_held())
    return applied_result_;
  if (!resolve(port)) return 1;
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
  if (!hold(port)) return 1;
  // A port shared on purpose keeps the settings another program gave it.
  const bool ok = apply(port, settings);
  settings_applied_ = true;
  applied_ = settings;
  applied_result_ = ok ? 0 : 1;
  if (ok) notices_.forget();
  return applied_result_;
}

ssize_t PosixSerial::read_ahead() {
  ssize_t n;
  do {
    n = ::read(fd_, in_, sizeof in_);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    in_pos_ = 0;
    in_len_ = static_cast<std::size_t>(n);
    worked_ = true;
    return n;
  }
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
    lost("the device hung up or went away", errno);
  } else if (n == 0) {
    // A terminal reads nothing without waiting when it has hung up (and,
    // with no read time-out set, when it is merely quiet): the poll tells.
    WaitSource line{fd_, POLLIN, 0};
    (void)poll_sources(&line, 1, 0);
    if ((line.ready & (POLLHUP | POLLERR | POLLNVAL)) != 0) lost("the device hung up or went away", 0);
  }
  return 0;
}

int PosixSerial::receive_count() {
  if (in_pos_ < in_len_) return static_cast<int>(in_len_ - in_pos_);
  if (fd_ < 0) return 0;
  return static_cast<int>(read_ahead());
}

int PosixSerial::read_byte() {
  if (in_pos_ == in_len_ && receive_count() == 0) return -1;
  return in_[in_pos_++];
}

bool PosixSerial::wait_input(std::uint32_t timeout_ms) {
  if (in_pos_ < in_len_) return true;
  const std::uint64_t deadline = clock_.monotonic_ms() + timeout_ms;
  for (;;) {
    const short events = clock_.wait_for(fd_, POLLIN, deadline);
    if (events == 0) return false;
    // A line that hung up is let go and reads as silence until the time is up.
    if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      if (fd_ >= 0 && (events & POLLIN) != 0 && read_ahead() > 0) return true;
      if (fd_ >= 0) lost("the device hung up or went away", 0);
      continue;
    }
    if ((events & POLLIN) != 0) return true;
  }
}

SerialSent PosixSerial::write(const char* bytes, std::size_t count) {
  SerialSent sent;
  if (fd_ < 0) {
    sent.failed = count > 0;
    if (sent.failed) ++transmits_lost_;
    return sent;
  }
  const std::size_t total = count;
  const std::uint64_t deadline = clock_.monotonic_ms() + kWriteTimeoutMs;
  int err = 0;
  // A short write or an interrupted one goes on with the rest.
  while (count > 0) {
    ssize_t n = ::write(fd_, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<std::size_t>(n);
      sent.bytes += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {  // the device is gone
      err = n == 0 ? EIO : errno;
      break;
    }
    const short events = clock_.wait_for(fd_, POLLOUT, deadline);
    if (events == 0) break;
    if ((events & POLLOUT) == 0 && (events & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      err = EIO;
      break;
    }
  }
  if (sent.bytes > 0) worked_ = true;
  if (count == 0) return sent;
  ++transmits_lost_;
  sent.failed = err != 0;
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
  if (err != 0) lost("the device hung up or went away", err);
  return sent;
}

}  // namespace

std::unique_ptr<Serial> make_posix_serial(const DeviceSetup& setup, Console* console, Clock* clock) {
  return std::make_unique<PosixSerial>(setup, console, clock != nullptr ? *clock : system_clock());
}

}  // namespace zqt
