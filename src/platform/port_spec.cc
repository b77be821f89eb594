/*
 * Splits a SPEC by its prefix into the fields of a PortSpec, and writes a network address back as
 * text. parse_port_spec hands the part after a network prefix to parse_address, which separates
 * host from port and has parse_tcp_port check the number. Errors come back as text, and nothing is
 * looked up or opened here.
 */
#include "platform/port_spec.h"

namespace zqt {
namespace {

bool parse_tcp_port(const std::string& text, std::uint16_t& port) {
  // Five digits at most keep the value at 99999 or less, so it cannot overflow; 00080 passes as
  // 80, 000080 is refused.
  if (text.empty() || text.size() > 5) return false;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// HOST:PORT after the prefix.
std::string parse_address(const std::string& spec, const std::string& rest, PortSpec& out) {
  std::string host;
  std::string port;
  if (!rest.empty() && rest[0] == '[') {
    std::size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
      return "port '" + spec + "': an IPv6 address needs the form [ADDRESS]:PORT";
    }
    // For [::1]:2000 `close` is 4, giving ::1 and 2000.
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
  } else {
    // The last colon splits, so ::1:2000 leaves ::1 as the host, which the colon check below
    // refuses.
    std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return "port '" + spec + "' needs HOST:PORT";
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (host.find(':') != std::string::npos) {
      return "port '" + spec + "': write an IPv6 address in brackets, [ADDRESS]:PORT";
    }
  }
  if (host.empty()) return "port '" + spec + "' names no host";
  if (!parse_tcp_port(port, out.tcp_port)) {
    return "port '" + spec + "': '" + port + "' is not a TCP port from 1 to 65535";
  }
  out.host = host;
  return {};
}

}  // namespace

std::string parse_port_spec(const std::string& text, PortSpec& out) {
  PortSpec spec;
  if (text.rfind("tcp:", 0) == 0 || text.rfind("rfc2217:", 0) == 0) {
    bool telnet = text[0] == 'r';
    spec.kind = telnet ? PortKind::kRfc2217 : PortKind::kTcp;
    std::string error = parse_address(text, text.substr(telnet ? 8 : 4), spec);
    if (!error.empty()) return error;
  } else if (text.rfind("sim:", 0) == 0) {
    spec.kind = PortKind::kSim;
    spec.path = text.substr(4);
    if (spec.path.empty()) return "port '" + text + "' names no rule file";
  } else if (text.rfind("usb:", 0) == 0) {
    // Kept whole, prefix included; kind stays kDevice.
    spec.usb = text;
  } else {
    if (text.empty()) return "an empty port";
    spec.path = text;
  }
  out = spec;
  return {};
}

std::string network_address_text(const PortSpec& spec) {
  bool v6 = spec.host.find(':') != std::string::npos;
  // Puts back the brackets that parse_address took off.
  return (v6 ? "[" + spec.host + "]" : spec.host) + ":" + std::to_string(spec.tcp_port);
}

}  // namespace zqt
