// The network port's read loop against a scripted far end on the loopback:
// the far end sends the input (after refusing the line settings in telnet
// mode, so no answer is waited for) and closes. Whatever it sends, every
// byte is read out in bounded time: a stream of telnet commands or an
// endless subnegotiation cannot hold the port. The first byte picks raw TCP
// or telnet.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "fakes/fake_platform.h"
#include "platform/net_serial.h"
#include "platform/posix_platform.h"
#include "platform/telnet_codec.h"

namespace {

// A listening socket on the loopback, made once.
int listener(std::uint16_t& port) {
  static int fd = -1;
  static std::uint16_t bound = 0;
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      std::abort();
    bound = ntohs(address.sin_port);
  }
  port = bound;
  return fd;
}

// Accepts one connection, sends `bytes`, reads what comes until the other
// side closes (so no reset loses what was sent), then closes.
void far_end(int listening, std::string bytes) {
  int fd = ::accept(listening, nullptr, nullptr);
  if (fd < 0) return;
  for (std::size_t at = 0; at < bytes.size();) {
    ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  char sink[4096];
  while (::recv(fd, sink, sizeof sink, 0) > 0) {
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool telnet = (data[0] & 1) != 0;
  std::string sent;
  if (telnet) {
    namespace t = zqt::telnet;
    sent = {static_cast<char>(t::kIac), static_cast<char>(t::kWont), static_cast<char>(t::kComPort),
            static_cast<char>(t::kIac), static_cast<char>(t::kDont), static_cast<char>(t::kComPort)};
  }
  sent.append(reinterpret_cast<const char*>(data + 1), size - 1);

  std::uint16_t port = 0;
  int listening = listener(port);
  std::thread far(far_end, listening, sent);
  zqt::PortSpec spec;
  spec.kind = telnet ? zqt::PortKind::kRfc2217 : zqt::PortKind::kTcp;
  spec.host = "127.0.0.1";
  spec.tcp_port = port;
  zqt::testing::FakeConsole console;
  // The far end is a real socket: the waits take real time.
  zqt::PosixClock clock;
  {
    auto serial = zqt::make_net_serial(spec, nullptr, {}, console, clock);
    if (serial->configure("COM2", 9600, 'N', 8, 1) == 0 || telnet) {
      if (serial->open("COM2")) {
        std::size_t taken = 0;
        // Every byte the far end sent is read out, data or commands; the
        // loop ends at the close, well before this many rounds.
        for (int round = 0; round < 10000; ++round) {
          if (serial->read_byte() >= 0) {
            if (++taken > size) std::abort();
            continue;
          }
          if (!serial->wait_input(50)) break;
        }
        serial->close();
      }
    }
    serial->release();
  }
  far.join();
  return 0;
}
