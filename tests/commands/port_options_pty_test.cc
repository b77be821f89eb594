// --crlf, --rx-timeout and --line against a pseudo-terminal device, and a
// transmit the device holds back with XOFF.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "commands/serial_program_run.h"
#include "platform/serial_pty_harness.h"

namespace zqt {
namespace {

using testing::ProgramRun;
using testing::PtyPair;
using testing::seconds_since;

const std::string kHeader =
    "SCRIPT.ZQT\r\nCompiling - First Pass \r\n0 line lables\r\nCompiling - Second Pass \r\n";
// Each reply goes back out, ended by "|", so the device sees what $0 held.
const std::string kTwoReplies =
    "XM,\"AT\"\r\nV2\r\nXM,$0\r\nXM,\"|\"\r\nD$0 = \"\"\r\nV2\r\nXM,$0\r\nXM,\"|\"\r\nE\r\n";

TEST(CrlfOnPty, CrLfRepliesOneLinePerReceiveAtOnce) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  ProgramRun run(kTwoReplies, pty.path(), "", {"--crlf"});
  ASSERT_EQ(pty.receive(2), "AT");
  auto answered = std::chrono::steady_clock::now();
  pty.send("\r\nOK\r\n\r\nNEXT\r\n");
  std::string replies = pty.receive(3);
  EXPECT_LT(seconds_since(answered), 5.0) << "far from the 30 s time-out";
  replies += pty.receive(8 - replies.size());
  EXPECT_EQ(replies, "OK|NEXT|") << "the bytes after the first line end wait for the next receive";
  ASSERT_TRUE(run.wait(10000));
  EXPECT_EQ(run.out, kHeader);
  EXPECT_EQ(run.err, "");
}

// The same device without --crlf: its LF ends no cycle, the receive times
// out (after --rx-timeout's 1 s) and empties $0, exactly as before.
TEST(CrlfOnPty, WithoutTheOptionAnLfEndsNothing) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  ProgramRun run("XM,\"AT\"\r\nV2\r\nXM,\"[\"\r\nXM,$0\r\nXM,\"]\"\r\nE\r\n", pty.path(), "",
                 {"--rx-timeout", "1"});
  ASSERT_EQ(pty.receive(2), "AT");
  auto answered = std::chrono::steady_clock::now();
  pty.send("\r\nOK\r\n");
  EXPECT_EQ(pty.receive(2, 10000), "[]");
  EXPECT_GE(seconds_since(answered), 0.9);
  ASSERT_TRUE(run.wait(10000));
  EXPECT_EQ(run.out, kHeader);
}

TEST(RxTimeoutOnPty, SilentDeviceEndsTheReceiveAfterTheGivenSeconds) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  ProgramRun run("XM,\"AT\"\r\nV2\r\nXM,\"X\"\r\nE\r\n", pty.path(), "", {"--rx-timeout", "2"});
  ASSERT_EQ(pty.receive(2), "AT");
  auto sent = std::chrono::steady_clock::now();
  EXPECT_EQ(pty.receive(1, 15000), "X");
  double waited = seconds_since(sent);
  EXPECT_GE(waited, 1.9);
  EXPECT_LT(waited, 15.0);
  ASSERT_TRUE(run.wait(10000));
  EXPECT_EQ(run.out, kHeader);
}

TEST(LineOnPty, SettingsThePtyTakes) {
  struct Case {
    const char* line;
    speed_t speed;
    tcflag_t cflag;  // of CSTOPB | CRTSCTS
    tcflag_t iflag;  // of IXON | IXOFF
  } cases[] = {
      {"19200,8N2,rtscts", B19200, CSTOPB | CRTSCTS, 0},
      {"115200,8N1,none", B115200, 0, 0},
      {"1200,8N1,xonxoff", B1200, 0, IXON | IXOFF},
  };
  for (const Case& c : cases) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ProgramRun run("XM,\"ABC\"\r\nE\r\n", pty.path(), "", {"--line", c.line});
    EXPECT_EQ(pty.receive(3), "ABC") << c.line;
    ASSERT_TRUE(run.wait(10000));
    EXPECT_EQ(run.out, kHeader) << c.line;
    EXPECT_EQ(run.err, "") << c.line;
    termios t = pty.line();
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.line;
    EXPECT_EQ(cfgetispeed(&t), c.speed) << c.line;
    EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS | CSIZE | PARENB), c.cflag | CS8) << c.line;
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), c.iflag) << c.line;
  }
}

// A pseudo-terminal carries 8 bits without parity, and no device has a
// code for 250000 bit/s here: each is told, and the text still goes out.
TEST(LineOnPty, RefusedSettingsAreTold) {
  struct Case {
    const char* line;
    const char* told;
  } cases[] = {
      {"19200,7E1,none", "): the device did not take the line settings 19200,7E1,none\n"},
      {"250000,8N1,none", "): unsupported line settings 250000,8N1,none\n"},
  };
  for (const Case& c : cases) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ProgramRun run("XM,\"ABC\"\r\nE\r\n", pty.path(), "", {"--line", c.line});
    EXPECT_EQ(pty.receive(3), "ABC") << c.line;
    ASSERT_TRUE(run.wait(10000));
    EXPECT_EQ(run.out, kHeader) << c.line;
    EXPECT_EQ(run.err, "zqt: COM2 (" + pty.path() + c.told) << c.line;
  }
}

TEST(WriteBoundOnPty, TransmitHeldBackByXoffIsToldNotDroppedSilently) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  ASSERT_NE(pty.line().c_iflag & IXON, 0u);
  pty.send("\x13");  // XOFF: the line stops sending
  ProgramRun run("XM,\"ABC\"\r\nXM,\"DE\"\r\nE\r\n", pty.path());
  ASSERT_TRUE(run.wait(10000));
  EXPECT_EQ(run.out, kHeader);
  const std::string where = "zqt: COM2 (" + pty.path() + "): ";
  EXPECT_EQ(run.err,
            where + "3 of 3 bytes not taken by the device within 210 ms (held back by XOFF?), dropped\n" +
                where + "2 of 2 bytes not taken by the device within 210 ms (held back by XOFF?), dropped\n");
  pty.send("\x11");  // XON
  EXPECT_EQ(pty.receive(1, 300), "");
}

// A port SPEC or rule file that cannot be used stops the run before the
// script starts: nothing on standard output, the reason on stderr, exit 2.
TEST(PortSpecAtStart, UnusableSpecsStopBeforeTheScript) {
  char rules[] = "/tmp/zqt-sim-XXXXXX";
  int fd = ::mkstemp(rules);
  ASSERT_GE(fd, 0);
  const std::string bad = "on \"AT\" send \"OK\\r\"\non \"ATD\" after 5s send \"x\"\n";
  ASSERT_EQ(::write(fd, bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
  ::close(fd);
  struct Case {
    std::string env_port;
    std::vector<std::string> options;
    std::string err;
  } cases[] = {
      {"tcp:127.0.0.1", {}, "zqt: ZQT_COM2: port 'tcp:127.0.0.1' needs HOST:PORT\n"},
      {"/dev/null",
       {"--port", "COM2=rfc2217:[::1]:0"},
       "zqt: --port: port 'rfc2217:[::1]:0': '0' is not a TCP port from 1 to 65535\n"},
      {"",
       {"--port", std::string("COM2=sim:") + rules},
       std::string("zqt: ") + rules +
           ": line 2: after takes a delay in milliseconds up to 3600000, such as 300ms\n"},
      {"",
       {"--line", "9600,8N1,none,x"},
       "zqt: --line takes SPEED[,FORMAT[,FLOW]] (for example 115200,8N1,none), not '9600,8N1,none,x'\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run("P\"never\"\r\nE\r\n", c.env_port, "", c.options);
    ASSERT_TRUE(run.wait(10000));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exit_code, 2);
  }
  ::unlink(rules);
}

}  // namespace
}  // namespace zqt
