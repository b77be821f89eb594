/*
 * Checks the translation of LineSettings into a termios and the comparison of a wanted termios
 * with one read back, without opening any device. build_termios starts from the device's present
 * mode and overwrites just the bits it decides, so the tests feed it opposite base modes and look
 * for bits that leak through or get lost. The last test covers how a port name becomes a device
 * path and an environment variable name, including results that do not fit the buffer.
 */
#include "platform/serial_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zqt {
namespace {

// With each flag bit on, this is the opposite of termios{}. A bit that comes out the same from
// both bases was decided by the settings and not carried over.
termios all_set() {
  termios t;
  std::memset(&t, 0xFF, sizeof t);
  return t;
}

termios build(const LineSettings& settings, const termios& base) {
  termios out{};
  // A fatal assertion cannot be used in a function that returns a value. If the build is refused,
  // the caller gets the zeroed termios and its own checks fail too.
  EXPECT_TRUE(build_termios(settings, base, out));
  return out;
}

// Whatever the device's present mode, the line ends up raw 9600 8N1 with
// XON/XOFF both ways and nothing else in the way.
TEST(SerialSettings, DeviceLineFromAnyPresentMode) {
  for (const termios& base : {termios{}, all_set()}) {
    termios t = build(LineSettings{}, base);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    EXPECT_EQ(
        t.c_iflag & (IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CSTOPB | HUPCL | CRTSCTS | CMSPAR), 0u);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 30);
    EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
  }
}

TEST(SerialSettings, BitsLeftAloneKeepTheDeviceValues) {
  termios base{};
  base.c_oflag = ONLCR;
  base.c_lflag = ECHOCTL;
  base.c_cc[VINTR] = 3;
  termios t = build(LineSettings{}, base);
  // Exact equality shows both that ONLCR survives and that no other output flag was added.
  EXPECT_EQ(t.c_oflag, tcflag_t(ONLCR));
  EXPECT_EQ(t.c_lflag, tcflag_t(ECHOCTL));
  EXPECT_EQ(t.c_cc[VINTR], 3);
}

TEST(SerialSettings, CharacterFormats) {
  struct Case {
    char parity;
    std::uint16_t data_bits, stop_bits;
    tcflag_t bits;  // of CSIZE | PARENB | PARODD | CMSPAR | CSTOPB
  } cases[] = {
      {'N', 8, 1, CS8},
      {'O', 7, 1, CS7 | PARENB | PARODD},
      {'E', 8, 2, CS8 | PARENB | CSTOPB},
      {'M', 7, 1, CS7 | PARENB | PARODD | CMSPAR},
      {'S', 5, 2, CS5 | PARENB | CMSPAR | CSTOPB},
      {'N', 6, 1, CS6},
  };
  for (const Case& c : cases) {
    // Starting from all bits set, a format passes only if it also clears what it does not use. For
    // 'S', 5, 2 that means PARODD off, and size bits of zero, which is what CS5 is on Linux.
    termios t = build(LineSettings{9600, c.parity, c.data_bits, c.stop_bits}, all_set());
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.bits)
        << c.parity << c.data_bits << c.stop_bits;
  }
}

TEST(SerialSettings, ValuesWithoutACodeAreRefused) {
  // Parity letters count in upper case only, 9601 has no speed constant, and a rate of 0 is
  // refused although termios has B0, which stands for hanging up.
  const LineSettings refused[] = {
      {9600, 'X', 8, 1}, {9600, 'n', 8, 1}, {9600, 'N', 8, 3}, {9600, 'N', 8, 0},
      {9600, 'N', 9, 1}, {9600, 'N', 4, 1}, {9601, 'N', 8, 1}, {0, 'N', 8, 1},
  };
  for (const LineSettings& s : refused) {
    termios out{};
    // A marker to recognise afterwards: any write to the result before the refusal would be likely
    // to replace it.
    out.c_cc[VTIME] = 77;
    EXPECT_FALSE(build_termios(s, termios{}, out)) << s.bitrate << s.parity << s.data_bits << s.stop_bits;
    EXPECT_EQ(out.c_cc[VTIME], 77) << "the result is untouched on refusal";
  }
}

TEST(SerialSettings, ReadBackComparesOnlyDecidedBits) {
  termios wanted = build(LineSettings{}, termios{});
  termios got = wanted;
  got.c_oflag |= ONLCR;  // not decided here
  got.c_cc[VINTR] = 9;
  EXPECT_TRUE(termios_took(wanted, got));

  termios forced = wanted;  // a driver that keeps no parity
  // CS8 has both bits of the size field set, so clearing it empties the whole field before CS7
  // goes in.
  forced.c_cflag &= ~tcflag_t(CS8);
  forced.c_cflag |= CS7;
  EXPECT_FALSE(termios_took(wanted, forced));
  termios slow = wanted;
  cfsetospeed(&slow, B4800);
  EXPECT_FALSE(termios_took(wanted, slow));
  termios timed = wanted;
  timed.c_cc[VTIME] = 0;
  EXPECT_FALSE(termios_took(wanted, timed));
  termios flow = wanted;
  flow.c_iflag &= ~tcflag_t(IXOFF);
  EXPECT_FALSE(termios_took(wanted, flow));
}

TEST(SerialDevice, PortNamesAndChosenPaths) {
  // The digit counts from one and the device from zero, so COM2 is ttyS1. COM0 and the two-digit
  // COM12 have no device.
  struct Case {
    const char* port;
    const char* chosen;
    const char* path;  // nullptr: none
  } cases[] = {
      {"COM2", nullptr, "/dev/ttyS1"}, {"COM2", "", "/dev/ttyS1"},
      {"COM1", nullptr, "/dev/ttyS0"}, {"COM2", "/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"", nullptr, nullptr},          {"COM0", nullptr, nullptr},
      {"COM12", nullptr, nullptr},     {"LPT1", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    char out[64] = "unchanged";
    bool found = serial_device_path(c.port, c.chosen, out, sizeof out);
    EXPECT_EQ(found, c.path != nullptr) << c.port;
    if (c.path != nullptr) {
      EXPECT_STREQ(out, c.path) << c.port;
    }
  }
  char small[8];
  EXPECT_FALSE(serial_device_path("COM2", "/dev/a-long-path", small, sizeof small));
  EXPECT_FALSE(serial_device_path("COM2", nullptr, small, sizeof small)) << "/dev/ttyS1 needs 11 bytes";

  char variable[16];
  EXPECT_TRUE(serial_device_variable("COM2", variable, sizeof variable));
  EXPECT_STREQ(variable, "ZQT_COM2");
  EXPECT_FALSE(serial_device_variable("", variable, sizeof variable));
  // An equals sign separates name from value in the environment, so it cannot be part of a name.
  EXPECT_FALSE(serial_device_variable("CO=M", variable, sizeof variable));
  // "ZQT_COM2" has 8 characters and needs a ninth byte for its terminator.
  EXPECT_FALSE(serial_device_variable("COM2", variable, 8));
}

}  // namespace
}  // namespace zqt
