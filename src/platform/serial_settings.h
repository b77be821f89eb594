// Line settings of the serial port as a POSIX termios, built without a device
// so every bit can be checked in isolation.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

namespace zqt {

// How the two ends hold each other back when one cannot take more.
enum class FlowControl { kXonXoff, kNone, kRtsCts };

struct LineSettings {
  std::uint32_t bitrate = 9600;
  char parity = 'N';  // N none, O odd, E even, M mark, S space
  std::uint16_t data_bits = 8;
  std::uint16_t stop_bits = 1;
  FlowControl flow = FlowControl::kXonXoff;
};

// The termios of `settings` on top of `base` (the device's present mode):
// raw bytes both ways, the bit rate in and out, the character format, the
// flow control (XON 0x11 / XOFF 0x13 both ways, RTS/CTS, or none; only the
// one chosen is on), modem-status lines ignored, no hang-up on close, and reads that return
// what is there or wait at most 3.0 s. False, and `out` untouched, when a
// value has no code: a bit rate without a standard speed, a parity letter
// other than N O E M S (M and S need mark/space parity support), data bits
// outside 5..8, stop bits other than 1 or 2.
bool build_termios(const LineSettings& settings, const termios& base, termios& out);

// Whether the mode read back from the device holds everything that
// build_termios decided. Bits it leaves alone may differ.
bool termios_took(const termios& wanted, const termios& read_back);

// The speed code of a bit rate; false when there is none.
bool speed_code(std::uint32_t bitrate, speed_t& code);

// The device path of a port name. `chosen` is the path the operator set for
// that port (nullptr or empty when none); otherwise COM1..COM9 map to
// /dev/ttyS0../dev/ttyS8. False when the name maps to nothing or the path
// does not fit `out`.
bool serial_device_path(const char* port, const char* chosen, char* out, std::size_t out_size);

// The environment variable that chooses the device of a port name ("COM2"
// gives "ZQT_COM2"); false when the name does not fit `out`.
bool serial_device_variable(const char* port, char* out, std::size_t out_size);

}  // namespace zqt
