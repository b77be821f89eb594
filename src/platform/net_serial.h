// The serial port reached over the network: raw TCP (tcp:HOST:PORT, as
// terminal servers and ser2net's raw mode) or telnet with the
// COM-PORT-OPTION (rfc2217:HOST:PORT), where the line settings travel with
// the connection.
//
// The connection is made by the first command and stays open for the whole
// run, so bytes the device sends between two commands wait for the next
// receive. A connection the far end drops reads as a silent port; the next
// command makes it again, and fails as a port that cannot be opened when
// that does not work. Failures are told naming the host and TCP port.
// Over RFC 2217 no data goes out before the far end has answered the line
// settings; a far end that closes a new connection before that is asked
// again for a few seconds (a terminal server whose device is still held).
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/port_spec.h"
#include "platform/port_wait.h"
#include "platform/serial_settings.h"

namespace zqt {

// `line` (nullptr: none) replaces the settings the commands ask for; every
// wait and every time-out goes through `clock`.
std::unique_ptr<Serial> make_net_serial(const PortSpec& spec, const LineSettings* line,
                                        const PortWaiting& waiting, Console& console, Clock& clock);

}  // namespace zqt
