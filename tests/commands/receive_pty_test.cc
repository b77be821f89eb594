// The receive command against a pseudo-terminal device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "commands/serial_program_run.h"
#include "platform/serial_pty_harness.h"

namespace zqt {
namespace {

using testing::ProgramRun;
using testing::PtyPair;
using testing::seconds_since;

TEST(ReceiveOnPty, AnswerEndingInCarriageReturnEndsTheCommand) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  // The answer goes back out, so the device can see what $0 held.
  ProgramRun run("XM,\"AT\"\r\nV2\r\nXM,$0\r\nE\r\n", pty.path());
  ASSERT_EQ(pty.receive(2), "AT");
  auto answered = std::chrono::steady_clock::now();
  pty.send("OK\r");
  EXPECT_EQ(pty.receive(2), "OK");
  EXPECT_LT(seconds_since(answered), 2.0) << "a cycle or two, far from the 30 s time-out";
  ASSERT_TRUE(run.wait(10000));
  EXPECT_EQ(run.exit_code, 0);
}

// A device whose far end goes away while a receive waits: the command keeps
// its 100 ms cycle (no busy loop) and does not crash. The time-out that
// follows is proven with fakes; here the program is stopped after a short
// look.
TEST(ReceiveOnPty, HangUpWhileWaitingKeepsTheCycle) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  ProgramRun run("XM,\"R\"\r\nV2\r\nE\r\n", pty.path());
  ASSERT_EQ(pty.receive(1), "R");
  // Wait until the receive holds the port: seen open twice, 20 ms apart
  // (the configuration before it opens and closes the port at once).
  auto start = std::chrono::steady_clock::now();
  for (int seen = 0; seen < 2;) {
    seen = run.holds(pty.path()) ? seen + 1 : 0;
    ASSERT_LT(seconds_since(start), 5.0) << "the receive never opened the port";
    ::poll(nullptr, 0, 20);
  }
  pty.close_master();
  long before = run.cpu_ticks();
  EXPECT_FALSE(run.wait(600)) << "the program ended early: " << run.out << run.err;
  long used = run.cpu_ticks() - before;
  EXPECT_TRUE(run.running());
  EXPECT_LE(used, ::sysconf(_SC_CLK_TCK) / 10) << "CPU ticks in 0.6 s of waiting";

  // The port is gone: a transmit that follows cannot open it.
  ProgramRun next("XM,\"X\"\r\nE\r\n", pty.path());
  ASSERT_TRUE(next.wait(10000));
  EXPECT_NE(next.out.find("Error Communicating - Aborting"), std::string::npos) << next.out;
}

// With --crlf each receive takes one line and leaves the rest waiting: a
// flood sent as fast as the pseudo-terminal takes it is received whole,
// line by line.
TEST(ReceiveOnPty, WithCrlfAFloodIsReceivedLineByLineWithoutLoss) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const int lines = 5000;
  ProgramRun run(
      "D#1 = 0\r\nD$0 = \"\"\r\n.L\r\nV2\r\nG$0 = \"QUIT\".DONE\r\nD#1 = #1 + 1\r\nD$2 = $0\r\n"
      "D$0 = \"\"\r\nG.L\r\n.DONE\r\nP#1\r\nP\" \" + $2\r\nE\r\n",
      pty.path(), "", {"--crlf"});
  std::string flood;
  for (int i = 1; i <= lines; ++i) flood += "N" + std::to_string(i) + "\r\n";
  flood += "QUIT\r\n";
  for (std::size_t at = 0; at < flood.size();) {
    pollfd p{pty.master(), POLLOUT, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the program stopped taking lines at byte " << at;
    ssize_t n = ::write(pty.master(), flood.data() + at, flood.size() - at);
    ASSERT_GT(n, 0);
    at += static_cast<std::size_t>(n);
  }
  ASSERT_TRUE(run.wait(30000));
  const std::string header =
      "SCRIPT.ZQT\r\nCompiling - First Pass \r\n2 line lables\r\nCompiling - Second Pass \r\n";
  EXPECT_EQ(run.out, header + std::to_string(lines) + " N" + std::to_string(lines)) << run.err;
}

}  // namespace
}  // namespace zqt
