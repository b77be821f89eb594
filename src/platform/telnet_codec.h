// The telnet side of an RFC 2217 port (telnet with the COM-PORT-OPTION):
// data bytes with IAC (0xFF) doubled, option negotiation, and the
// subnegotiations that set and report the line settings. Pure: bytes in,
// bytes out, no socket.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial_settings.h"

namespace zqt {

namespace telnet {
inline constexpr unsigned char kIac = 255;
inline constexpr unsigned char kDont = 254;
inline constexpr unsigned char kDo = 253;
inline constexpr unsigned char kWont = 252;
inline constexpr unsigned char kWill = 251;
inline constexpr unsigned char kSb = 250;
inline constexpr unsigned char kSe = 240;
inline constexpr unsigned char kBinary = 0;
inline constexpr unsigned char kSuppressGoAhead = 3;
inline constexpr unsigned char kComPort = 44;
}  // namespace telnet

// What the far end reported for each line setting (its answer to ours).
struct ComPortAnswers {
  bool have_bitrate = false, have_data_bits = false, have_parity = false, have_stop_bits = false,
       have_flow = false;
  std::uint32_t bitrate = 0;
  unsigned char data_bits = 0, parity = 0, stop_bits = 0, flow = 0;  // the protocol's codes
  bool all() const { return have_bitrate && have_data_bits && have_parity && have_stop_bits && have_flow; }
};

class TelnetCodec {
 public:
  // What we ask for on a new connection: to speak the COM-PORT-OPTION, and
  // binary transmission with go-aheads suppressed both ways, so that every
  // byte is data.
  std::string opening();

  // Decodes bytes from the far end: data bytes are appended to `data`,
  // answers the negotiation needs to `reply`.
  void decode(const unsigned char* bytes, std::size_t count, std::string& data, std::string& reply);

  // Appends `count` data bytes to `out` with every IAC doubled.
  static void escape(const char* bytes, std::size_t count, std::string& out);
  // How many of `count` data bytes the first `wire` bytes of their escaped
  // form carry whole.
  static std::size_t data_bytes_in(const char* bytes, std::size_t count, std::size_t wire);

  // Subnegotiations ended by force so far: longer than their limit, or
  // never ended. The bytes after such a one are data again.
  std::uint32_t unended_subnegotiations() const { return unended_subs_; }

  // The subnegotiations that ask for `settings`; forgets earlier answers.
  std::string set_line(const LineSettings& settings);

  // Whether `answers` are exactly what set_line asked for.
  static bool took(const LineSettings& settings, const ComPortAnswers& answers);
  // The answers written as --line writes settings; "?" for a missing one.
  static std::string answers_text(const ComPortAnswers& answers);

  // The far end agreed (DO) or refused (DONT) the COM-PORT-OPTION.
  bool com_port_agreed() const { return us_[telnet::kComPort]; }
  bool com_port_refused() const { return com_port_refused_; }
  const ComPortAnswers& answers() const { return answers_; }

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  // The options we perform and those we let the far end perform.
  static bool we_offer(unsigned char option);
  static bool we_accept(unsigned char option);
  void negotiate(unsigned char verb, unsigned char option, std::string& reply);
  void subnegotiation();
  // Adds a byte to the subnegotiation; false when that ended it by force
  // (the decoder then goes on in state `after`).
  bool add_to_sub(unsigned char b, State after);

  State state_ = State::kData;
  unsigned char verb_ = 0;
  bool cr_ = false;                    // the last data byte was a CR (CR NUL is a CR outside binary mode)
  std::array<bool, 256> us_{};         // options we perform
  std::array<bool, 256> him_{};        // options the far end performs
  std::array<bool, 256> asked_us_{};   // a WILL of ours not answered yet
  std::array<bool, 256> asked_him_{};  // a DO of ours not answered yet
  bool com_port_refused_ = false;
  static constexpr std::size_t kSubLimit = 64;
  unsigned char sub_[kSubLimit];
  std::size_t sub_len_ = 0;
  std::uint32_t unended_subs_ = 0;
  ComPortAnswers answers_;
};

}  // namespace zqt
