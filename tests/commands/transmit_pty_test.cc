// The program against a pseudo-terminal device: what reaches the line, with
// which settings, and how other holders of the port are respected.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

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

TEST_F(TransmitOnPty, SharedHolderKeepsItsSettingsButTheTextStillGoesOut) {
  OtherHolder other(pty.path(), LOCK_SH);
  ASSERT_TRUE(other.locked());
  ProgramRun run("XM,\"ABC\"\r\nE\r\n", pty.path());
  EXPECT_EQ(pty.receive(3), "ABC");
  ASSERT_TRUE(run.wait(10000));
  EXPECT_EQ(run.out, kHeader);
  termios t = pty.line();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B4800)) << "the configuration failed and changed nothing";
  EXPECT_NE(run.err.find(pty.path() + "): locked by another process"), std::string::npos) << run.err;
}

TEST_F(TransmitOnPty, ExclusiveHolderMakesTheTransmitFailAtOnce) {
  OtherHolder other(pty.path(), LOCK_EX);
  ASSERT_TRUE(other.locked());
  auto start = std::chrono::steady_clock::now();
  ProgramRun run("XM,\"ABC\"\r\nE\r\n", pty.path());
  ASSERT_TRUE(run.wait(10000));
  EXPECT_LT(seconds_since(start), 5.0);
  EXPECT_EQ(run.out, kHeader + "Error Communicating - Aborting");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(pty.receive(1, 100), "");
  EXPECT_NE(run.err.find("locked by another process"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zqt
