/*
 * Runs small scripts on a rig of fake devices and checks the notes that reach the console's
 * diagnostics when a run goes wrong but reports no error: a receive that times out although a line
 * feed came, and a read from a record file the run has just created. Two tests go through a whole
 * run; the last calls line_feed_hint directly to pin its wording.
 */
#include "diagnostics/run_hints.h"

#include <gtest/gtest.h>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

// Spelled out rather than built with line_feed_hint, so a change to the wording or to the escaping
// of CR and LF fails here.
const std::string kCrLfNote =
    "T.ZQT:1: note: the receive timed out although \"OK\\r\\n\" came: without --crlf a reply ends only at a "
    "CR "
    "that is the last byte come so far, and this device sends an LF after the CR (its lines end in CR LF); "
    "try "
    "--crlf, which ends a reply at CR or LF";

std::string new_file_note(int line, const std::string& name) {
  return "T.ZQT:" + std::to_string(line) + ": note: " + new_file_hint(name);
}

// Each hint where a run goes wrong without an error, and its look-alikes
// that must stay quiet.
TEST(RunHints, NameTheCauseOnceWhereTheRunGoesWrongQuietly) {
  const struct {
    const char* what;
    std::string script;
    std::string device;  // bytes waiting on the port
    bool crlf;
    std::vector<std::string> existing;  // record files that are there before the run
    std::vector<std::string> notes;
  } cases[] = {
      {"a CR LF reply without --crlf", "V2\r\nE\r\n", "OK\r\n", false, {}, {kCrLfNote}},
      {"the same with --crlf", "V2\r\nE\r\n", "OK\r\n", true, {}, {}},
      {"a reply that ends at CR", "V2\r\nE\r\n", "OK\r", false, {}, {}},
      {"silence", "V2\r\nE\r\n", "", false, {}, {}},
      {"an LF alone", "V2\r\nE\r\n", "OK\n", false, {}, {"T.ZQT:1: note: " + line_feed_hint("OK\n", false)}},
      {"a new file read",
       "OA\"N.DAT\"(1,8)\r\nD$1 = A(0)\r\nD$2 = A(0)\r\nE\r\n",
       "",
       false,
       {},
       {new_file_note(2, "N.DAT")}},
      {"a new file of the short form",
       "OB(1,8)\r\nD$1 = B(0)\r\nE\r\n",
       "",
       false,
       {},
       {new_file_note(2, "{ZQT-B}.ZQB")}},
      {"two new files",
       "OA\"N.DAT\"(1,8)\r\nOB\"M.DAT\"(1,8)\r\nXM,A(0)\r\nPB(0)\r\nE\r\n",
       "",
       false,
       {},
       {new_file_note(3, "N.DAT"), new_file_note(4, "M.DAT")}},
      {"a file that was there", "OA\"N.DAT\"(1,8)\r\nD$1 = A(0)\r\nE\r\n", "", false, {"N.DAT"}, {}},
      {"a new file written first",
       "OA\"N.DAT\"(1,8)\r\nDA(0) = \"X\"\r\nD$1 = A(0)\r\nE\r\n",
       "",
       false,
       {},
       {}},
      {"a new file written first by a chain",
       "OA\"N.DAT\"(1,8)\r\nDA(0) = \"X\" + $1\r\nD$1 = A(0)\r\nE\r\n",
       "",
       false,
       {},
       {}},
      {"a new file written by R", "OA\"N.DAT\"(2,8)\r\nRA\r\nD$1 = A(0)\r\nE\r\n", "", false, {}, {}},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.st.options.positional = {"T.ZQT"};
    rig.st.options.rx_timeout_s = 1;
    rig.st.options.crlf = c.crlf;
    rig.serial.incoming.assign(c.device.begin(), c.device.end());
    // Eight bytes fill the one record of the (1,8) open, so the read finds data.
    for (const std::string& name : c.existing) rig.files.contents[name] = std::string(8, 'x');
    rig.load(c.script);
    EXPECT_EQ(rig.run(), 0) << c.what;
    EXPECT_EQ(rig.console.diagnostics, c.notes) << c.what;
    EXPECT_EQ(rig.console.notices, std::vector<std::string>{}) << c.what;
  }
}

// On the screen the script writes to, a hint waits until the run is over.
TEST(RunHints, WaitForTheEndOnTheScriptsScreen) {
  for (bool on_screen : {false, true}) {
    Rig rig;
    rig.console.on_screen = on_screen;
    std::string shown_before;
    rig.console.on_diagnostic = [&] { shown_before = rig.console.text; };
    rig.load("OA\"N.DAT\"(1,8)\r\nD$1 = A(0)\r\nP\"after\"\r\nE\r\n");
    rig.run();
    // Without this, a missing note would leave shown_before empty and the off-screen pass would
    // still succeed.
    EXPECT_EQ(rig.console.diagnostics.size(), 1u);
    EXPECT_EQ(shown_before, on_screen ? "after" : "") << on_screen;
  }
}

TEST(RunHints, QuoteWhatCameAndTheLineEndsItHeld) {
  const struct {
    std::string received;
    // When true, three dots follow the closing quote; when false, "came:" must stand right after
    // it.
    bool more;
    const char* shown;
    const char* device;
  } cases[] = {
      {"\r\nOK\r\n", false, "\"\\r\\nOK\\r\\n\" came:", "this device sends an LF after the CR"},
      {"OK\n", false, "\"OK\\n\" came:", "this device ends its lines with LF alone"},
      {"ABCDEFGH\r\n", true, "\"ABCDEFGH\\r\\n\"... came:", "this device sends an LF after the CR"},
  };
  for (const auto& c : cases) {
    std::string text = line_feed_hint(c.received, c.more);
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    EXPECT_NE(text.find(c.device), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zqt
