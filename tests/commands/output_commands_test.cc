/*
 * Runs print, wait and beep lines on fake devices and calls the escape conversion directly. Each
 * table case that runs a line builds a new Rig, so the sleeps, tones and text the fakes record
 * belong to that line alone. The fatal-operand test goes through the whole run loop instead,
 * because exit code and key reads show there.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "fakes/fake_platform.h"
#include "fakes/run_line.h"
#include "language/fix_control.h"

namespace zqt {
namespace {

using testing::Rig;

TEST(ControlEscapes, ConvertsEscapesInPlace) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Hello\\R\\N", "Hello\r\n"}, {"A\\\\B", "A\\B"},  {"\\x", "\\"}, {"\\e[2J", "\x1b[2J"},
      {"end\\", "end\\"},           {"\\\\\\n", "\\\n"}, {"", ""},      {"\\n\\r\\E", "\n\r\x1b"},
  };
  for (const Case& c : cases) {
    // The conversion writes into the buffer it is given, so the literal is copied first. An
    // unknown escape such as \x leaves just its backslash.
    std::string text = c.in;
    EXPECT_STREQ(fix_control(text.data()), c.out) << c.in;
  }
}

TEST(PrintCommand, ConvertsABareRegisterInPlace) {
  Rig rig;
  assign_text(rig.st.regs.str[1], "\\E[2J");
  rig.set_line("P$1\r\n");
  ASSERT_TRUE(run_line(rig.st).proceeds());
  EXPECT_STREQ(rig.st.regs.str[1].data(), "\x1b[2J");
  EXPECT_EQ(rig.console.text, "\x1b[2J");
  EXPECT_EQ(rig.console.flushes, 1);
}

TEST(PrintCommand, FatalOperandEndsWithoutMessageOfItsOwn) {
  Rig rig;
  rig.load("P#1 + $2\r\nE\r\n");
  rig.keyboard.type("x");
  EXPECT_EQ(rig.run(), 1);
  EXPECT_EQ(rig.console.text, "\x1b[2J\x1b[3;1HCannot add alpha to numeric");
  EXPECT_EQ(rig.keyboard.reads, 0);
}

// Seconds become milliseconds in 32 bits: 4294967 gives 4294967000, which fits, while 4294968
// would give 4294968000 and is held at 4294967295.
TEST(WaitCommand, SleepsItsSecondsOrOneSecond) {
  struct Case {
    const char* line;
    std::uint32_t ms;
  } cases[] = {
      {"W\r\n", 1000},
      {"WX\r\n", 1000},
      {"W5\r\n", 5000},
      {"W0\r\n", 0},
      {"W 5\r\n", 1000},
      {"W12abc\r\n", 12000},
      {"W4294967\r\n", 4294967000u},
      {"W4294968\r\n", 4294967295u},
      {"W99999999999\r\n", 4294967295u},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.set_line(c.line);
    ASSERT_TRUE(run_line(rig.st).proceeds());
    ASSERT_EQ(rig.clock.sleeps.size(), 1u) << c.line;
    EXPECT_EQ(rig.clock.sleeps[0], c.ms) << c.line;
  }
}

TEST(BeepCommand, PlaysItsRunOfZerosAndOnes) {
  using Tones = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct Case {
    const char* line;
    Tones tones;
  } cases[] = {
      {"B0110\r\n", {{600, 100}, {1200, 100}, {1200, 100}, {600, 100}}},
      {"B01x1\r\n", {{600, 100}, {1200, 100}}},
      {"B2\r\n", {}},
      {"B 1\r\n", {}},
      {"B", {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.set_line(c.line);
    ASSERT_TRUE(run_line(rig.st).proceeds());
    EXPECT_EQ(rig.speaker.tones, c.tones) << c.line;
    // Each tone moves the fake clock on by its 100 ms, so four digits take 400.
    EXPECT_EQ(rig.clock.now_ms, 100u * c.tones.size());
    EXPECT_EQ(rig.console.text, "");
  }
}

}  // namespace
}  // namespace zqt
