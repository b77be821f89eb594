/*
 * Checks the V command, which gathers characters from a serial port, the keyboard or a keystroke
 * script into $0. With a source to poll, the command works in cycles: it takes what is waiting,
 * then sleeps 100 ms on the fake clock. Tests place input in the fakes beforehand or deliver it
 * from a hook that runs during a sleep, then judge the ending by the outcome, by $0, which a
 * time-out empties, and by the number of sleeps. Commands within one test share a rig, so $0,
 * sleeps and tones carry over until reset().
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "commands/serial_commands.h"
#include "fakes/fake_platform.h"
#include "fakes/run_line.h"

namespace zqt {
namespace {

using testing::Rig;

class Receive : public ::testing::Test {
 protected:
  // A fresh run for the next case of a table.
  void reset() {
    // The new rig drops the clock hook together with the old clock, but the arrivals belong to the
    // fixture and would be delivered again in the next case.
    rig = std::make_unique<Rig>();
    arrivals.clear();
  }
  Outcome receive(const std::string& line) {
    rig->set_line(line + "\r\n");
    return run_line(rig->st);
  }
  std::string reg0() const { return rig->st.regs.str[0].data(); }
  void set_reg0(const std::string& text) { assign_text(rig->st.regs.str[0], text.c_str()); }
  // Device bytes that arrive during the n-th sleep (counted from 1).
  void arrive(std::size_t after_sleep, const std::string& bytes) {
    // Arrivals add up over several calls, while the hook is simply set again. Setting it replaces
    // another hook on the same clock, so a test that needs both has to chain them.
    arrivals.emplace_back(after_sleep, bytes);
    rig->clock.on_sleep = [this](std::uint64_t) {
      for (const auto& [n, text] : arrivals) {
        // The current sleep is already in the list when the hook runs, so the first one has size
        // 1. Bytes delivered in sleep n are read in cycle n + 1.
        if (rig->clock.sleeps.size() == n)
          rig->serial.incoming.insert(rig->serial.incoming.end(), text.begin(), text.end());
      }
    };
  }
  void load_keystrokes(const std::string& file) {
    rig->st.keystrokes.data.assign(file.begin(), file.end());
    // The loaded data must end in a NUL, which marks the end of the script's text.
    rig->st.keystrokes.data.push_back('\0');
    rig->st.keystrokes.pos = 0;
    rig->st.keystrokes.loaded = true;
  }
  // Each beep adds a sleep of its own after the cycles, so one sleep per tone is taken off.
  std::size_t cycles() const { return rig->clock.sleeps.size() - rig->speaker.tones.size(); }

  std::unique_ptr<Rig> rig = std::make_unique<Rig>();
  std::vector<std::pair<std::size_t, std::string>> arrivals;
};

// Options may come in any order and may repeat. The digits 1, 2 and 4 choose the port here, while
// 5 and 9 do not. A blank or line end stops the scan, so the 2 in "V 2K" and the one after CR LF
// are not seen.
TEST_F(Receive, OptionsUpToTheFirstBlankOrLineEnd) {
  struct Case {
    const char* line;
    bool port, beep, echo, keyboard;
  } cases[] = {
      {"V2", true, false, false, false},      {"V1", true, false, false, false},
      {"V4BDK", true, true, true, true},      {"VKKD", false, false, true, true},
      {"VX9", false, false, false, false},    {"V", false, false, false, false},
      {"V 2K", false, false, false, false},   {"VEMNPST5", false, false, false, false},
      {"VB\r\n2", false, true, false, false},
  };
  for (const Case& c : cases) {
    ReceiveOptions o = parse_receive(c.line);
    EXPECT_EQ(o.port, c.port) << c.line;
    EXPECT_EQ(o.beep, c.beep) << c.line;
    EXPECT_EQ(o.echo, c.echo) << c.line;
    EXPECT_EQ(o.keyboard, c.keyboard) << c.line;
  }
}

TEST_F(Receive, SilenceTimesOutAfter300CyclesCountedFromTheLastDeviceData) {
  struct Case {
    std::size_t byte_after_sleep;  // 0: none
    // The cycle that takes the byte is the first of a new 300. A byte from sleep 50 is read in
    // cycle 51, and 51 to 350 are 300 cycles; one from sleep 299 is read in cycle 300, just before
    // the time-out, and extends it to 599.
    std::size_t cycles;
  } cases[] = {{0, 300}, {50, 350}, {299, 599}};
  for (const Case& c : cases) {
    reset();
    set_reg0("BEFORE");
    if (c.byte_after_sleep != 0) arrive(c.byte_after_sleep, "x");
    EXPECT_TRUE(receive("V2").proceeds());
    EXPECT_EQ(cycles(), c.cycles) << "byte after sleep " << c.byte_after_sleep;
    EXPECT_EQ(reg0(), "") << "the time-out empties $0, what it held before included";
    EXPECT_EQ(rig->serial.configured, std::vector<std::string>{"COM2 9600 N 8 1"});
    EXPECT_FALSE(rig->serial.is_open);
    for (std::uint32_t ms : rig->clock.sleeps) EXPECT_EQ(ms, 100u);
  }
}

TEST_F(Receive, OnlyTheCyclesLastCharacterEndsTheCommand) {
  struct Case {
    std::string burst;   // arrives during the first sleep
    std::size_t cycles;  // 300 + 1: timed out after the burst
    std::string reg0_after_burst;
  } cases[] = {
      {"OK\r", 2, "OK"},
      {"OK\r\n", 301, "OK\n"},              // the LF after the CR is the last character
      {"A\rB\r", 2, "AB"},                  // a CR in mid-burst is not stored and ends nothing
      {std::string("O\0K\r", 4), 2, "OK"},  // a NUL leaves the text unchanged
  };
  for (const Case& c : cases) {
    reset();
    std::string seen;
    arrive(1, c.burst);
    // The hook set by arrive() is kept and called from the new one, otherwise the burst would
    // never come.
    auto deliver = rig->clock.on_sleep;
    rig->clock.on_sleep = [&, deliver](std::uint64_t now) {
      // $0 has to be looked at during sleep 2, right after the burst was read, because a later
      // time-out empties it and hides what was stored.
      if (rig->clock.sleeps.size() == 2) seen = reg0();
      deliver(now);
    };
    EXPECT_TRUE(receive("V2").proceeds());
    EXPECT_EQ(cycles(), c.cycles) << c.burst;
    EXPECT_EQ(seen, c.reg0_after_burst) << c.burst;
    EXPECT_EQ(reg0(), c.cycles == 2 ? c.reg0_after_burst : "") << c.burst;
  }
}

// 250 characters leave room for five of the ten digits. The CR still ends the command although the
// characters before it were dropped: a time-out would have emptied $0.
TEST_F(Receive, DeviceDataBeyond255CharactersIsDropped) {
  set_reg0(std::string(250, 'a'));
  arrive(1, "0123456789\r");
  EXPECT_TRUE(receive("V2").proceeds());
  EXPECT_EQ(reg0(), std::string(250, 'a') + "01234");
  EXPECT_TRUE(rig->serial.incoming.empty()) << "every waiting byte is taken";
}

// Nothing can arrive: the whole time-out is one wait, not 300 wake-ups.
TEST_F(Receive, WithoutAPortTheCommandStillWaitsOutTheTimeOut) {
  rig->serial.present = false;
  set_reg0("X");
  EXPECT_TRUE(receive("V2B").proceeds());
  EXPECT_EQ(rig->clock.sleeps, (std::vector<std::uint32_t>{30000, 100})) << "the time-out, then the beep";
  EXPECT_EQ(reg0(), "");
  EXPECT_EQ(rig->serial.opens, 0);
  EXPECT_EQ(rig->console.text, "") << "nothing is said about the missing port";
}

TEST_F(Receive, OptionsWithoutASourceWaitAndEmpty) {
  for (const char* line : {"VX9", "V"}) {
    reset();
    set_reg0("X");
    EXPECT_TRUE(receive(line).proceeds());
    EXPECT_EQ(rig->clock.sleeps, std::vector<std::uint32_t>{30000}) << line;
    EXPECT_EQ(reg0(), "") << line;
    // No port was chosen, so none may be set up, even though the fake has one to offer.
    EXPECT_TRUE(rig->serial.configured.empty()) << line;
  }
}

TEST_F(Receive, BeepSoundsHoweverTheCommandEnded) {
  EXPECT_TRUE(receive("V2B").proceeds());  // time-out
  // The first command leaves 300 cycle sleeps and one beep sleep, so the next command's first
  // sleep is number 302. The CR arrives there and ends the command in its second cycle.
  arrive(rig->clock.sleeps.size() + 1, "\r");
  EXPECT_TRUE(receive("VB2").proceeds());  // a CR
  using Tone = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(rig->speaker.tones, (std::vector<Tone>{{1200, 100}, {1200, 100}}));
  EXPECT_EQ(rig->clock.sleeps.size(), 300u + 1 + 2 + 1) << "beeps come after the cycles";
  EXPECT_FALSE(rig->serial.is_open);
}

// Cycle 1 takes all five keys at once. The CR among them is neither stored nor an ending, because
// D is the last key; the Enter typed during sleep 2 ends the command in cycle 3.
TEST_F(Receive, KeyboardTypeAheadIsTakenWholeAndOnlyTheLastKeyEnds) {
  rig->keyboard.type("AB\rCD");
  rig->clock.on_sleep = [this](std::uint64_t) {
    if (rig->clock.sleeps.size() == 2) rig->keyboard.type("\r");
  };
  EXPECT_TRUE(receive("VK").proceeds());
  EXPECT_EQ(reg0(), "ABCD");
  EXPECT_EQ(cycles(), 3u);
  EXPECT_EQ(rig->console.text, "") << "no echo without D";
}

// Backspace also removes text that $0 held before the command: the first takes the A, the second
// the Z. The third finds $0 empty and echoes nothing, so the console shows two erasures. The pair
// NUL, 0x48 is a key without text and is passed over.
TEST_F(Receive, KeyboardWithEchoBackspaceAndKeysOutsideTheTable) {
  set_reg0("Z");
  rig->keyboard.type(std::string("A\b\b\bx\0\x48\r", 8));
  EXPECT_TRUE(receive("VKD").proceeds());
  EXPECT_EQ(reg0(), "x");
  EXPECT_EQ(rig->console.text, "A\b \b\b \bx");
  EXPECT_EQ(cycles(), 1u);
}

// A function key comes as NUL and a scan code, here 0x3f for F5. It ends the command without an
// Enter.
TEST_F(Receive, FunctionKeyAppendsItsTextUnechoedAndEnds) {
  rig->keyboard.type(std::string("1\0\x3f", 3));
  EXPECT_TRUE(receive("VKD").proceeds());
  EXPECT_EQ(reg0(), "1F5");
  EXPECT_EQ(rig->console.text, "1");
  EXPECT_EQ(cycles(), 1u);
}

TEST_F(Receive, KeyboardInputEndingEndsTheRunAndClosesThePort) {
  rig->keyboard.type("AB");
  // The keyboard keeps reporting a key when its queue is empty, which is how ended input looks to
  // the command. The flag stays set for the second command below.
  rig->keyboard.waiting_when_empty = true;
  EXPECT_EQ(receive("V2K").kind, Outcome::Kind::kInputEnded);
  EXPECT_FALSE(rig->serial.is_open);
  rig->keyboard.type(std::string(1, '\0'));  // a scan code that never comes
  EXPECT_EQ(receive("VK").kind, Outcome::Kind::kInputEnded);
}

// Once input has ended a key always seems to wait; the Enter (or function
// key, or device CR) already taken in the cycle still ends the command as usual.
TEST_F(Receive, InputEndingAfterTheEndingKeyLetsTheCommandEnd) {
  struct Case {
    const char* line;
    std::string keys;
    std::string device;
    const char* reg0;
  } cases[] = {
      {"VK", "AB\r", "", "AB"},
      {"VKD", std::string("1\0\x3b", 3), "", "1F1"},
      {"V2K", "", "OK\r", "OK"},
  };
  for (const Case& c : cases) {
    reset();
    rig->keyboard.type(c.keys);
    rig->keyboard.waiting_when_empty = true;
    // Device bytes are waiting before the command starts, so the CR is read in the same first
    // cycle in which the keyboard turns out to have ended.
    rig->serial.incoming.assign(c.device.begin(), c.device.end());
    EXPECT_TRUE(receive(c.line).proceeds()) << c.line;
    EXPECT_EQ(reg0(), c.reg0) << c.line;
    EXPECT_EQ(cycles(), 1u) << c.line;
    EXPECT_FALSE(rig->serial.is_open) << c.line;
  }
}

// With the keyboard as a source, silence sets no limit: the command idles far past 300 cycles, and
// the Enter typed in sleep 1000 is taken in cycle 1001.
TEST_F(Receive, KeyboardHoldsOffNoTimeOut) {
  rig->clock.on_sleep = [this](std::uint64_t) {
    if (rig->clock.sleeps.size() == 1000) rig->keyboard.type("\r");
  };
  EXPECT_TRUE(receive("V2K").proceeds());
  EXPECT_EQ(cycles(), 1001u);
}

TEST_F(Receive, KeystrokeScriptSuppliesOneEntryPerCommandThenTheKeyboard) {
  load_keystrokes("12 ;first\r\n\r\nAB\r\n");
  // Had the keyboard been read too early, q would show up in the first two results. It appears in
  // the third, when the script is used up.
  rig->keyboard.type("q");  // stays unread while the script is loaded
  EXPECT_TRUE(receive("VK").proceeds());
  EXPECT_EQ(reg0(), "12");
  // Script entries are echoed even without D, while the q from the keyboard later is not. Each
  // entry also ends its command, without a CR from anywhere.
  EXPECT_EQ(rig->console.text, "12");
  EXPECT_TRUE(receive("VK").proceeds());
  EXPECT_EQ(reg0(), "12AB");
  EXPECT_EQ(rig->console.text, "12AB");
  EXPECT_FALSE(rig->st.keystrokes.loaded);
  EXPECT_EQ(rig->keyboard.reads, 0);
  rig->keyboard.type("\r");
  EXPECT_TRUE(receive("VK").proceeds());
  EXPECT_EQ(reg0(), "12ABq");
  EXPECT_EQ(rig->console.text, "12AB");
  EXPECT_EQ(cycles(), 3u);
}

TEST_F(Receive, KeystrokeScriptEntryFollowsTheDeviceDataOfItsCycle) {
  // The first entry is empty, so it adds nothing to "ok" but still ends the command in its first
  // cycle. The AB entry remains, which keeps the script loaded.
  load_keystrokes(";only a comment\r\nAB\r\n");
  rig->serial.incoming = {'o', 'k'};
  EXPECT_TRUE(receive("V2K").proceeds());
  EXPECT_EQ(reg0(), "ok");
  EXPECT_EQ(cycles(), 1u);
  EXPECT_TRUE(rig->st.keystrokes.loaded);
}

TEST_F(Receive, WithoutKTheKeystrokeScriptIsLeftAlone) {
  load_keystrokes("12\r\n");
  EXPECT_TRUE(receive("V2").proceeds());
  EXPECT_TRUE(rig->st.keystrokes.loaded);
  EXPECT_EQ(rig->st.keystrokes.pos, 0u);
  EXPECT_EQ(rig->console.text, "");
}

// A device that says data is waiting but fails every read, as a port can
// when it is pulled mid-command.
class FailingSerial final : public Serial {
 public:
  // Setting up and opening succeed, so that the command gets as far as reading.
  int configure(const char*, std::uint32_t, char, std::uint16_t, std::uint16_t) override { return 0; }
  bool open(const char*) override { return true; }
  // Gives up claiming data after a while, so a fault shows as a failure
  // rather than a hang.
  int receive_count() override { return reads < 1000 ? 1 : 0; }
  int read_byte() override {
    ++reads;
    return -1;
  }
  bool wait_input(std::uint32_t) override { return receive_count() > 0; }
  SerialSent write(const char*, std::size_t) override { return {}; }
  void close() override {}
  int reads = 0;
};

TEST_F(Receive, FailingDeviceCountsAsSilent) {
  FailingSerial failing;
  // Only the serial port is exchanged; console, clock and keyboard stay the rig's. A separate
  // interpreter is needed because the rig's own is tied to its fake port, so the line is put into
  // its buffer directly.
  Platform platform{rig->console, rig->keyboard, rig->files, rig->clock, rig->speaker, failing};
  Interpreter st(platform);
  assign_text(st.regs.str[0], "X");
  std::snprintf(st.instr.data(), st.instr.size(), "V2\r\n");
  EXPECT_TRUE(run_line(st).proceeds());
  // A failed read must not restart the count as a real byte does, or a dead port would keep the
  // command waiting far longer.
  EXPECT_EQ(rig->clock.sleeps.size(), 300u);
  EXPECT_EQ(failing.reads, 300) << "one failed read per cycle, no busy loop";
  EXPECT_STREQ(st.regs.str[0].data(), "");
}

}  // namespace
}  // namespace zqt
