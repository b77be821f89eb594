#include "platform/serial_settings.h"

#include <cstdio>
#include <cstring>

namespace zqt {
namespace {

struct Speed {
  std::uint32_t bitrate;
  speed_t code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},         {75, B75},     {110, B110},   {134, B134},     {150, B150},
    {200, B200},       {300, B300},   {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},     {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
#ifdef B57600
    {57600, B57600},
#endif
#ifdef B115200
    {115200, B115200},
#endif
#ifdef B230400
    {230400, B230400},
#endif
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};

#ifdef CMSPAR
constexpr tcflag_t kMarkSpace = CMSPAR;
#else
constexpr tcflag_t kMarkSpace = 0;
#endif

#ifdef IMAXBEL
constexpr tcflag_t kMaxBel = IMAXBEL;
#else
constexpr tcflag_t kMaxBel = 0;
#endif

#ifdef CRTSCTS
constexpr tcflag_t kHardwareHandshake = CRTSCTS;
#else
constexpr tcflag_t kHardwareHandshake = 0;
#endif

constexpr cc_t kXon = 0x11;
constexpr cc_t kXoff = 0x13;
// Reads return what is there, or wait at most 3.0 s for a first byte.
constexpr cc_t kReadMinimum = 0;
constexpr cc_t kReadTenths = 30;

// Every bit this module decides; the others keep the device's values.
constexpr tcflag_t kInputBits = IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL |
                                IXANY | kMaxBel | IXON | IXOFF;
constexpr tcflag_t kOutputBits = OPOST;
constexpr tcflag_t kLocalBits = ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN;
constexpr tcflag_t kControlBits =
    CSIZE | PARENB | PARODD | CSTOPB | CREAD | CLOCAL | HUPCL | kHardwareHandshake | kMarkSpace;

bool parity_bits(char parity, tcflag_t& bits) {
  switch (parity) {
    case 'N':
      bits = 0;
      return true;
    case 'O':
      bits = PARENB | PARODD;
      return true;
    case 'E':
      bits = PARENB;
      return true;
    case 'M':
      bits = PARENB | PARODD | kMarkSpace;
      return kMarkSpace != 0;
    case 'S':
      bits = PARENB | kMarkSpace;
      return kMarkSpace != 0;
    default:
      return false;
  }
}

bool size_bits(std::uint16_t data_bits, tcflag_t& bits) {
  switch (data_bits) {
    case 5:
      bits = CS5;
      return true;
    case 6:
      bits = CS6;
      return true;
    case 7:
      bits = CS7;
      return true;
    case 8:
      bits = CS8;
      return true;
    default:
      return false;
  }
}

bool stop_bits_code(std::uint16_t stop_bits, tcflag_t& bits) {
  if (stop_bits == 1) {
    bits = 0;
    return true;
  }
  if (stop_bits == 2) {
    bits = CSTOPB;
    return true;
  }
  return false;
}

}  // namespace

bool speed_code(std::uint32_t bitrate, speed_t& code) {
  for (const Speed& s : kSpeeds) {
    if (s.bitrate == bitrate) {
      code = s.code;
      return true;
    }
  }
  return false;
}

bool build_termios(const LineSettings& settings, const termios& base, termios& out) {
  speed_t speed;
  tcflag_t parity, size, stop;
  if (!speed_code(settings.bitrate, speed) || !parity_bits(settings.parity, parity) ||
      !size_bits(settings.data_bits, size) || !stop_bits_code(settings.stop_bits, stop)) {
    return false;
  }
  tcflag_t soft_flow = 0;
  tcflag_t hard_flow = 0;
  if (settings.flow == FlowControl::kXonXoff) soft_flow = IXON | IXOFF;
  if (settings.flow == FlowControl::kRtsCts) {
    if (kHardwareHandshake == 0) return false;
    hard_flow = kHardwareHandshake;
  }
  termios t = base;
  t.c_iflag = (t.c_iflag & ~kInputBits) | soft_flow;
  t.c_oflag &= ~kOutputBits;
  t.c_lflag &= ~kLocalBits;
  t.c_cflag = (t.c_cflag & ~kControlBits) | CREAD | CLOCAL | size | parity | stop | hard_flow;
  t.c_cc[VSTART] = kXon;
  t.c_cc[VSTOP] = kXoff;
  t.c_cc[VMIN] = kReadMinimum;
  t.c_cc[VTIME] = kReadTenths;
  if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
  out = t;
  return true;
}

bool termios_took(const termios& wanted, const termios& read_back) {
  return (wanted.c_iflag & kInputBits) == (read_back.c_iflag & kInputBits) &&
         (wanted.c_oflag & kOutputBits) == (read_back.c_oflag & kOutputBits) &&
         (wanted.c_lflag & kLocalBits) == (read_back.c_lflag & kLocalBits) &&
         (wanted.c_cflag & kControlBits) == (read_back.c_cflag & kControlBits) &&
         wanted.c_cc[VSTART] == read_back.c_cc[VSTART] && wanted.c_cc[VSTOP] == read_back.c_cc[VSTOP] &&
         wanted.c_cc[VMIN] == read_back.c_cc[VMIN] && wanted.c_cc[VTIME] == read_back.c_cc[VTIME] &&
         ::cfgetispeed(&wanted) == ::cfgetispeed(&read_back) &&
         ::cfgetospeed(&wanted) == ::cfgetospeed(&read_back);
}

bool serial_device_variable(const char* port, char* out, std::size_t out_size) {
  static constexpr char kPrefix[] = "ZQT_";
  std::size_t len = std::strlen(port);
  if (len == 0 || sizeof kPrefix + len > out_size) return false;
  for (std::size_t i = 0; i < len; ++i) {
    char c = port[i];
    bool fits = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!fits) return false;
  }
  std::memcpy(out, kPrefix, sizeof kPrefix - 1);
  std::memcpy(out + sizeof kPrefix - 1, port, len + 1);
  return true;
}

bool serial_device_path(const char* port, const char* chosen, char* out, std::size_t out_size) {
  if (chosen != nullptr && chosen[0] != '\0') {
    std::size_t len = std::strlen(chosen);
    if (len >= out_size) return false;
    std::memcpy(out, chosen, len + 1);
    return true;
  }
  // COMn is the n-th serial port: /dev/ttyS(n-1).
  bool com = std::strncmp(port, "COM", 3) == 0 && port[3] >= '1' && port[3] <= '9' && port[4] == '\0';
  if (!com) return false;
  int n = std::snprintf(out, out_size, "/dev/ttyS%d", port[3] - '1');
  return n > 0 && static_cast<std::size_t>(n) < out_size;
}

}  // namespace zqt
