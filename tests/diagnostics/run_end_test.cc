/*
 * Checks what a finished run reports: its message as one plain line, its exit status, and a
 * diagnostic naming script, line and label. Most tests run a short script on the fake platform,
 * with any keys typed before the run starts, and then read what the console recorded.
 */
#include "diagnostics/run_end.h"

#include <gtest/gtest.h>

#include "engine/exit_status.h"
#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

// Line breaks at either end are dropped and one inside becomes a single space, without doubling a
// blank that follows it. Terminal escape sequences vanish whole, while another control byte is
// spelled out, so byte 7 becomes the four characters \x07. Double blanks already in the message
// stay.
TEST(PlainText, MessagesBecomeOneLine) {
  const struct {
    std::string message, text;
  } cases[] = {
      {"Unknown Command - K\r\n - Aborting", "Unknown Command - K - Aborting"},
      {"\r\nInvalid Line Label .X not found - aborting", "Invalid Line Label .X not found - aborting"},
      {"\r\n\r\nInvalid Define - D$1\r\n - Aborting\r\n", "Invalid Define - D$1 - Aborting"},
      {"\x1b[2J\x1b[3;1HCannot add alpha to numeric", "Cannot add alpha to numeric"},
      {"two\r\nwords", "two words"},
      {"P\"\x1b[1m\x07\"", "P\"\\x07\""},
      {"Unknown Command -  - Aborting", "Unknown Command -  - Aborting"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_text(c.message), c.text) << c.message;
}

// The exit status of each way a run ends; with --no-status it is 0.
TEST(ExitStatus, TellsHowTheRunEnded) {
  const struct {
    std::string script;
    std::string keys;
    int status;
  } cases[] = {
      {"E\r\n", "", 0},
      {"P\"x\"\r\n\x1a", "", 0},
      {"P\"x\"\r\n", "", 0},  // past the last line
      {"K\r\n", "", 1},
      {"I\r\n", "", 1},
      {"D$1 = \"R\" + #1 + \" \"\r\nE\r\n", "", 1},
      {"A\r\nE\r\n", "ab", 3},
      {"XM,\"AT\"\r\nE\r\n", "", 4},
      {"X,\"AT\"\r\nE\r\n", "", 4},  // no transmit named the port
  };
  for (const auto& c : cases) {
    for (bool silenced : {false, true}) {
      // A fresh rig for each pass keeps the silenced run from inheriting state. The serial device
      // is absent, which is what makes the XM row end with 4.
      Rig rig;
      rig.serial.present = false;
      rig.st.options.no_status = silenced;
      rig.load(c.script);
      rig.keyboard.type(c.keys);
      EXPECT_EQ(rig.run(), silenced ? 0 : c.status) << c.script;
    }
  }
  // No row above writes a record, so this status is checked on an outcome built by hand.
  Rig rig;
  EXPECT_EQ(exit_status(rig.st, Outcome::record_write_failed("x")), ExitStatus::kRecordWriteFailed);
}

TEST(Diagnostic, NamesScriptLineAndLabelWithNotes) {
  Rig rig;
  rig.st.options.positional = {"T.ZQT"};
  rig.load("P\"a\"\n.FIRST\r\nP\"b\"\r\n.SECOND\r\n\r\nG.MISSING\r\nE\r\n");
  rig.run();
  EXPECT_EQ(rig.console.diagnostics,
            (std::vector<std::string>{
                "T.ZQT:6: error: Invalid Line Label .MISSING not found - aborting (in .SECOND)",
                "T.ZQT:6: note: no label line defines .MISSING"}));
}

TEST(Diagnostic, WaitsForTheClosingKeyOnlyOnTheScriptsScreen) {
  for (bool on_screen : {false, true}) {
    Rig rig;
    rig.console.on_screen = on_screen;
    // -1 means no diagnostic yet, so only the key count at the first one is kept: 1 if the closing
    // key was read before it, 0 if not.
    int reads_before = -1;
    rig.console.on_diagnostic = [&] {
      if (reads_before < 0) reads_before = rig.keyboard.reads;
    };
    rig.load("K\r\n");
    rig.keyboard.type("q");
    rig.run();
    EXPECT_EQ(reads_before, on_screen ? 1 : 0);
    EXPECT_EQ(rig.console.text, "Unknown Command - K\r\n - Aborting");
  }
}

// No key is typed, so the command finds the input at its end. No label precedes the line, so the
// diagnostic has no "(in ...)" part.
TEST(Diagnostic, KeyboardInputEndKeepsItsNotice) {
  Rig rig;
  rig.load("N\r\n");
  rig.run();
  EXPECT_EQ(rig.console.notices, std::vector<std::string>{"keyboard input ended"});
  EXPECT_EQ(rig.console.diagnostics,
            std::vector<std::string>{"SCRIPT:1: error: keyboard input ended while the command needed a key"});
}

}  // namespace
}  // namespace zqt
