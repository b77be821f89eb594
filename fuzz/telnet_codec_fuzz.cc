// The telnet codec on any bytes from the far end, cut into reads of 1 to 16
// bytes: the data it hands on is never more than it was given, its replies
// stay bounded, and once binary mode is agreed both ways any data escaped
// for sending decodes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/telnet_codec.h"

namespace {

using zqt::TelnetCodec;
namespace telnet = zqt::telnet;

void decode_in_reads(TelnetCodec& codec, const unsigned char* bytes, std::size_t size, std::size_t step,
                     std::string& data, std::string& reply) {
  for (std::size_t at = 0; at < size; at += step) {
    std::size_t n = size - at < step ? size - at : step;
    std::size_t data_before = data.size();
    std::size_t reply_before = reply.size();
    codec.decode(bytes + at, n, data, reply);
    if (data.size() - data_before > n) std::abort();
    // A reply answers a command of at least three bytes with at most three,
    // or a subnegotiation with one of bounded size.
    if (reply.size() - reply_before > 3 * n + 64) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t step = 1 + data[0] % 16;
  const unsigned char* bytes = data + 1;
  --size;

  // Whatever the far end sends.
  TelnetCodec codec;
  (void)codec.opening();
  std::string decoded;
  std::string reply;
  decode_in_reads(codec, bytes, size, step, decoded, reply);
  if (decoded.size() > size) std::abort();

  // The round trip once binary transmission is agreed both ways.
  TelnetCodec agreed;
  (void)agreed.opening();
  const unsigned char kAgree[] = {telnet::kIac, telnet::kWill, telnet::kBinary,
                                  telnet::kIac, telnet::kDo,   telnet::kBinary};
  std::string ignored;
  std::string answers;
  agreed.decode(kAgree, sizeof kAgree, ignored, answers);
  std::string escaped;
  TelnetCodec::escape(reinterpret_cast<const char*>(bytes), size, escaped);
  std::string back;
  decode_in_reads(agreed, reinterpret_cast<const unsigned char*>(escaped.data()), escaped.size(), step, back,
                  answers);
  if (back != std::string(reinterpret_cast<const char*>(bytes), size)) std::abort();
  return 0;
}
