// The program against a pseudo-terminal device: what reaches the line, with
// which settings, and how other holders of the port are respected.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "commands/serial_program_run.h"
#include "platform/serial_pty_harness.h"

namespace zqt {
namespace {

using testing::OtherHolder;
using testing::ProgramRun;
using testing::PtyPair;
using testing::seconds_since;

const std::string kHeader =
    "SCRIPT.ZQT\r\nCompiling - First Pass \r\n0 line lables\r\nCompiling - Second Pass \r\n";

class TransmitOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    termios t = pty.line();
    cfsetispeed(&t, B4800);
    cfsetospeed(&t, B4800);
    t.c_iflag &= ~tcflag_t(IXON | IXOFF);
    ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &t), 0);
  }
  PtyPair pty;
};

TEST_F(TransmitOnPty, DeliversExactlyTheTextOnThe9600Line) {
  ProgramRun run("XM,\"ABC\"\r\nE\r\n", pty.path());
  ASSERT_TRUE(run.started());
  EXPECT_EQ(pty.receive(3), "ABC");
  ASSERT_TRUE(run.wait(10000));
  EXPECT_EQ(run.out, kHeader);
  EXPECT_EQ(pty.receive(1, 100), "") << "no line end is added";
  termios t = pty.line();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
  EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
  EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t(CS8));
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(run.err, "");
}

// A port another program holds, whichever lock it took, fails the transmit
// at once naming the holder; a port shared on purpose (--share-port) goes
// along with another sharer, and the text goes out.
TEST_F(TransmitOnPty, AnotherHolderMakesTheTransmitFailAtOnceUnlessBothShare) {
  struct Case {
    int how;
    bool share;
    bool sent;
  } cases[] = {{LOCK_SH, false, false}, {LOCK_EX, false, false}, {LOCK_SH, true, true}};
  for (const Case& c : cases) {
    OtherHolder other(pty.path(), c.how);
    ASSERT_TRUE(other.locked());
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> options{"--status"};
    if (c.share) options.emplace_back("--share-port");
    ProgramRun run("XM,\"ABC\"\r\nE\r\n", pty.path(), "", options);
    ASSERT_TRUE(run.wait(10000));
    EXPECT_LT(seconds_since(start), 2.0);
    if (c.sent) {
      EXPECT_EQ(pty.receive(3), "ABC");
      EXPECT_EQ(run.out, kHeader);
      EXPECT_EQ(run.exit_code, 0);
    } else {
      EXPECT_EQ(run.out, kHeader + "Error Communicating - Aborting");
      EXPECT_EQ(run.exit_code, 4);
      EXPECT_EQ(pty.receive(1, 100), "");
      EXPECT_NE(run.err.find(pty.path() + "): in use: held by process " + std::to_string(::getpid())),
                std::string::npos)
          << run.err;
    }
  }
}

// Two runs on one device: the first holds it for its whole run, so the
// second fails at once, sends nothing, and the first gets its reply.
TEST_F(TransmitOnPty, ASecondRunOnTheDeviceFailsAtOnceAndTheFirstKeepsItsReplies) {
  ProgramRun first("XM,\"Q1\"\r\nV2\r\nP$0\r\nE\r\n", pty.path(), "", {"--crlf", "--status"});
  ASSERT_EQ(pty.receive(2), "Q1");
  auto start = std::chrono::steady_clock::now();
  ProgramRun second("XM,\"Q2\"\r\nV2\r\nP$0\r\nE\r\n", pty.path(), "", {"--crlf", "--status"});
  ASSERT_TRUE(second.wait(10000));
  EXPECT_LT(seconds_since(start), 2.0);
  EXPECT_EQ(second.exit_code, 4);
  EXPECT_NE(
      second.err.find("COM2 (" + pty.path() + "): in use: held by process " + std::to_string(first.pid())),
      std::string::npos)
      << second.err;
  pty.send("A1\r\n");
  ASSERT_TRUE(first.wait(10000));
  EXPECT_EQ(first.out, kHeader + "A1");
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(pty.receive(1, 100), "") << "nothing of the second run reached the device";
}

}  // namespace
}  // namespace zqt
