// The receive command "V" and the transmit command "X": each parses its line
// into a plain description, then runs it against the platform.
#pragma once

#include <array>
#include <cstdint>

#include "core/interpreter.h"
#include "core/outcome.h"
#include "language/operand.h"
#include "values/operand_code.h"

namespace zqt {

// Line settings of the device: 9600 bit/s, 8 data bits, no parity, 1 stop bit.
inline constexpr std::uint32_t kLineBitrate = 9600;
inline constexpr char kLineParity = 'N';
inline constexpr std::uint16_t kLineDataBits = 8;
inline constexpr std::uint16_t kLineStopBits = 1;

// The receive command polls in cycles of 100 ms; without the keyboard option
// 30 s without device data (--rx-timeout) end it and empty $0.
inline constexpr std::uint32_t kReceiveCycleMs = 100;
// The beep option's tone.
inline constexpr std::uint32_t kReceiveBeepHz = 1200;
inline constexpr std::uint32_t kReceiveBeepMs = 100;

struct ReceiveOptions {
  bool port = false;      // 1..4: take device data
  bool beep = false;      // B: beep when the command ends
  bool echo = false;      // D: echo keystrokes
  bool keyboard = false;  // K: take keystrokes or keystroke-script entries; no time-out
};

// The options run from the byte after "V" to the first blank, CR, LF or the
// end of the line; unknown letters are ignored.
ReceiveOptions parse_receive(const char* line);
Outcome run_receive(Interpreter& st, const ReceiveOptions& options);

// The operand text of a transmit command holds at most 255 characters.
inline constexpr std::size_t kTransmitOperandSize = 256;

struct TransmitRequest {
  bool has_comma = false;  // without a comma the line is a syntax error
  bool sets_port = false;  // M or T: the port name becomes "COM2"
  // From the byte after the comma to the first CR, LF, ":" or ";", without
  // trailing blanks.
  std::array<char, kTransmitOperandSize> operand{};
};

TransmitRequest parse_transmit(const char* line);

// A transmit line decoded: its operand's type and program.
struct TransmitCode {
  bool has_comma = false;
  bool sets_port = false;
  std::uint8_t end_in_quotes = 0;  // the column of a ':' or ';' inside a quoted text, where the operand ended
  ValueType type = ValueType::kNone;
  std::uint32_t operand = 0;
};
void decode_transmit(const char* line, TransmitCode& code, CodeSpace& space);
Outcome run_transmit(Interpreter& st, const TransmitCode& code, CodeView view);

}  // namespace zqt
