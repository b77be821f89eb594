// The network ports' time-outs, settle and pacing on the fake clock: the far
// end is a real loopback socket, the time passes at once, so a test of a 3 s
// or 30 s wait takes milliseconds.
#include "platform/net_serial.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "fakes/fake_platform.h"
#include "platform/serial_pty_harness.h"

namespace zqt {
namespace {

using testing::seconds_since;

// A loopback port that takes connections into its backlog and never
// accepts them: a far end that connects and never answers.
class SilentFarEnd {
 public:
  SilentFarEnd() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentFarEnd() { ::close(fd_); }
  SilentFarEnd(const SilentFarEnd&) = delete;
  SilentFarEnd& operator=(const SilentFarEnd&) = delete;
  PortSpec spec(PortKind kind) const { return PortSpec{kind, "", "", "127.0.0.1", port_}; }
  bool ok() const { return port_ != 0; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

class NetSerialOnFakeClock : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(far_end.ok());
    clock.now_ms = 1000;
  }
  SilentFarEnd far_end;
  testing::FakeConsole console;
  testing::FakeClock clock;
};

// The line settings get their 3 s, a receive its time-out, the end of the
// run its 0.5 s settle and 1 s for the far end to close: all on the clock.
TEST_F(NetSerialOnFakeClock, EveryWaitCountsOnTheClock) {
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<Serial> telnet =
      make_net_serial(far_end.spec(PortKind::kRfc2217), nullptr, {}, console, clock);
  EXPECT_EQ(telnet->configure("COM2", 9600, 'N', 8, 1), 1);
  EXPECT_EQ(clock.now_ms, 4000u) << "3 s for the far end to answer";
  ASSERT_FALSE(console.notices.empty());
  EXPECT_NE(console.notices.back().find("no answer to the COM-PORT-OPTION"), std::string::npos);

  std::unique_ptr<Serial> raw = make_net_serial(far_end.spec(PortKind::kTcp), nullptr, {}, console, clock);
  ASSERT_EQ(raw->configure("COM2", 9600, 'N', 8, 1), 0);
  ASSERT_TRUE(raw->open("COM2"));
  EXPECT_FALSE(raw->wait_input(30000));
  EXPECT_EQ(clock.now_ms, 34000u) << "the receive's time-out";
  EXPECT_EQ(raw->write("AT", 2).bytes, 2u);
  raw->release();
  EXPECT_EQ(clock.now_ms, 34000u + 500 + 1000) << "the settle, then the far end's time to close";
  EXPECT_LT(seconds_since(start), 2.0) << "no real time";
}

}  // namespace
}  // namespace zqt
