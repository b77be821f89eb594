// Turns the bytes a terminal (or a pipe) sends into keystrokes as a PC
// keyboard gives them: a plain byte, or an extended key (function key, arrow,
// editing key) named by its PC scan code.
//
// The decoder is a pure function of the bytes it is shown and a small state
// that the caller carries from one key to the next; it does no I/O, so the
// keyboard decides how long to wait for the rest of a sequence.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zqt {

// PC scan codes of the extended keys the decoder names.
namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F2..F10 follow: 60..68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
// What a PC gives for Ctrl-@, the key that sends a NUL byte.
inline constexpr std::uint8_t kCtrlAt = 3;
// A key no table row names (modified keys, keypad keys, unknown sequences):
// no command knows this code, so every command passes over it.
inline constexpr std::uint8_t kUnnamed = 0xFF;
}  // namespace scan

inline constexpr int kKeyExtended = 0x100;  // key value of an extended key: kKeyExtended + scan code
inline constexpr int kKeyNeedMore = -2;     // the bytes so far may start a longer sequence
inline constexpr int kKeyNone = -3;         // the bytes used make no keystroke (the LF of a CR LF)

// The longest escape sequence held whole; a longer one is passed over up to
// its final byte and reads as one unnamed key.
inline constexpr std::size_t kMaxSequence = 32;

struct DecoderState {
  bool after_cr = false;          // the last key was a CR, so a LF right after it belongs to it
  bool in_long_sequence = false;  // inside an escape sequence longer than kMaxSequence
};

struct DecodedKey {
  int key = kKeyNeedMore;  // a byte 0..255, kKeyExtended + scan code, kKeyNeedMore or kKeyNone
  std::size_t used = 0;    // bytes taken from the front of the input
  DecoderState state;      // the state for the next call
};

// Decodes the keystroke at the front of `bytes` (`count` of them).
// `input_complete` says that no further byte will come in time (the input
// ended, or a terminal stayed silent): then the answer is never kKeyNeedMore.
// With count == 0 the answer is kKeyNeedMore (or kKeyNone when complete).
DecodedKey decode_key(const unsigned char* bytes, std::size_t count, bool input_complete, DecoderState state);

// The name of an extended key for diagnostics ("F1", "Up"...), or nullptr.
const char* extended_key_name(std::uint8_t scan_code);

}  // namespace zqt
