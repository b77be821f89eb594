// What a port SPEC names: a device path, a raw TCP connection
// (tcp:HOST:PORT), a telnet connection with COM-PORT-OPTION line control
// (rfc2217:HOST:PORT) or a device simulator (sim:FILE).
#pragma once

#include <cstdint>
#include <string>

namespace zqt {

enum class PortKind { kDevice, kTcp, kRfc2217, kSim };

struct PortSpec {
  PortKind kind = PortKind::kDevice;
  std::string path;  // kDevice: the device path; kSim: the rule file
  std::string usb;   // kDevice: usb:VID:PID[:SERIAL], looked up at each open (then no path)
  std::string host;  // kTcp, kRfc2217: a name or address; an IPv6 address without brackets
  std::uint16_t tcp_port = 0;
};

// Parses SPEC. usb:... is a device found by its USB ids (checked when it is
// looked up); anything else without one of the prefixes tcp:, rfc2217: or
// sim: is a device path. HOST may be an IPv6 address in brackets
// ("tcp:[::1]:2000"); PORT is 1 to 65535. Returns an empty text on success,
// otherwise what is wrong.
std::string parse_port_spec(const std::string& text, PortSpec& out);

// "host:port", or "[v6]:port", for notices.
std::string network_address_text(const PortSpec& spec);

}  // namespace zqt
