// A stop asked for by a signal ends the run after the current command, with
// the output so far flushed and 128 + the signal number as exit code.
#include "platform/stop_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

struct StopTest : ::testing::Test {
  void TearDown() override { clear_stop_request(); }
};

TEST_F(StopTest, TheCommandEndsThenTheRunEndsWithNothingMoreSaid) {
  testing::Rig rig;
  rig.load("P\"before\"\r\nW5\r\nP\"after\"\r\nE\r\n");
  rig.clock.on_sleep = [](std::uint64_t) { request_stop(SIGTERM); };
  EXPECT_EQ(rig.run(), 128 + SIGTERM);
  EXPECT_EQ(rig.console.text, "before");
  EXPECT_EQ(rig.console.flushed_up_to, rig.console.text.size());
  EXPECT_TRUE(rig.console.notices.empty());
}

// A loop that only branches runs without waiting anywhere: the stop is seen
// between its lines.
TEST_F(StopTest, AnEndlessLoopStops) {
  testing::Rig rig;
  rig.load(".L1\r\nD#1=#1+1\r\nG.L1\r\n");
  int lines = 0;
  rig.watch_lines([&lines](std::size_t) {
    if (++lines == 1000) request_stop(SIGINT);
  });
  EXPECT_EQ(rig.run(), 128 + SIGINT);
  EXPECT_EQ(lines, 1000);
}

// Without a trace the loop has no hook to stop it from: the stop flag is
// watched between lines, also between a counting define and its branch run
// as one.
TEST_F(StopTest, AnEndlessCountingLoopWithoutTraceStops) {
  testing::Rig rig;
  rig.load("D#2 = 1\r\n.L\r\nD#1 = #1 + 0\r\nG#2 > #1.L\r\nP\"never\"\r\nE\r\n");
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    request_stop(SIGINT);
  });
  EXPECT_EQ(rig.run(), 128 + SIGINT);
  stopper.join();
  EXPECT_EQ(rig.console.text, "");
}

// The message of a fatal operand error belongs to the command that met it:
// a stop asked for while that command runs does not take it away.
TEST_F(StopTest, AFatalErrorOfTheLastCommandIsStillPrinted) {
  testing::Rig rig;
  rig.load("P\"before\"\r\nD#1 = #2 + $1\r\nP\"after\"\r\nE\r\n");
  int lines = 0;
  rig.watch_lines([&lines](std::size_t) {
    if (++lines == 2) request_stop(SIGINT);
  });
  EXPECT_EQ(rig.run(), 128 + SIGINT);
  EXPECT_EQ(rig.console.text, "before\x1b[2J\x1b[3;1HCannot add alpha to numeric");
  EXPECT_EQ(rig.console.flushed_up_to, rig.console.text.size());
}

TEST_F(StopTest, TheFirstSignalCounts) {
  request_stop(SIGHUP);
  request_stop(SIGINT);
  EXPECT_EQ(stop_requested(), SIGHUP);
}

TEST_F(StopTest, AReceiveWaitingForKeysEndsEarly) {
  testing::Rig rig;
  rig.load("V2K\r\nP\"after\"\r\nE\r\n");
  rig.keyboard.waiting_when_empty = false;  // no key ever comes
  int sleeps = 0;
  rig.clock.on_sleep = [&sleeps](std::uint64_t) {
    if (++sleeps == 3) request_stop(SIGINT);
  };
  EXPECT_EQ(rig.run(), 128 + SIGINT);
  EXPECT_EQ(sleeps, 3);
  EXPECT_EQ(rig.console.text, "");
}

}  // namespace
}  // namespace zqt
