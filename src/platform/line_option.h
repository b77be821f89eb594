// The text of --line, SPEED,FORMAT,FLOW (for example 115200,8N1,none or
// 19200,7E1,rtscts), as line settings.
#pragma once

#include <string>

#include "platform/serial_settings.h"

namespace zqt {

// SPEED is the bit rate in decimal (1 to 4000000; a device path needs a
// standard rate, which its port checks). FORMAT is the data bits (5 to 8),
// the parity (N none, E even, O odd, M mark, S space) and the stop bits
// (1 or 2), letters in either case. FLOW is none, xonxoff or rtscts.
// Fields left out (9600, or 9600,7E1) keep the default 8N1 and xonxoff;
// the flow control's name may be in either case. Returns
// an empty text on success, otherwise what is wrong; `out` is set only on
// success.
std::string parse_line_option(const std::string& text, LineSettings& out);

// The settings as --line writes them ("9600,8N1,xonxoff").
std::string line_option_text(const LineSettings& settings);

}  // namespace zqt
