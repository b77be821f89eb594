/*
 * Scripts are loaded into a fresh Rig and either fetched line by line with fetch_line or executed
 * by run. The fetch tests pin where a line is cut. The loop tests pin exit codes, messages and key
 * reads when the script or the keyboard runs out.
 */
#include "engine/loop.h"

#include <gtest/gtest.h>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

TEST(Fetch, CopiesOneLineWithItsLineEndAndAdvances) {
  Rig rig;
  rig.load("AB\r\nCD");
  fetch_line(rig.st);
  EXPECT_STREQ(rig.st.line(), "AB\r\n");
  EXPECT_EQ(rig.st.line_pos, 4u);
  fetch_line(rig.st);
  EXPECT_STREQ(rig.st.line(), "CD");
  fetch_line(rig.st);  // past the end: an empty line
  EXPECT_STREQ(rig.st.line(), "");
}

TEST(Fetch, LongLineIsCutToFitTheBuffer) {
  Rig rig;
  // 198 + 2 = 200 bytes leave no room for the terminating NUL, so 197 bytes and CR LF are kept,
  // 199 in all. The next fetch still starts at E, not in the cut-off rest.
  rig.load(std::string(198, 'P') + "\r\n" + "E\n");  // 200 bytes with CR LF
  fetch_line(rig.st);
  EXPECT_TRUE(rig.st.line_too_long);
  EXPECT_EQ(std::string(rig.st.line()), std::string(197, 'P') + "\r\n");
  fetch_line(rig.st);
  EXPECT_FALSE(rig.st.line_too_long);
  EXPECT_STREQ(rig.st.line(), "E\n");
}

TEST(Fetch, LastLineWithoutLineEndFitsUpTo199Bytes) {
  {
    Rig rig;
    rig.load("Z\n" + std::string(199, 'P'));
    fetch_line(rig.st);
    fetch_line(rig.st);
    EXPECT_FALSE(rig.st.line_too_long);
    EXPECT_EQ(std::string(rig.st.line()), std::string(199, 'P'));
  }
  {
    Rig rig;
    rig.load(std::string(200, 'P'));
    fetch_line(rig.st);
    EXPECT_TRUE(rig.st.line_too_long);
    EXPECT_EQ(std::string(rig.st.line()), std::string(197, 'P') + "\r\n");
  }
}

TEST(Loop, EndOfScriptTakesTheAbortPathWithAnEmptyLine) {
  Rig rig;
  rig.load("ZX\n");
  rig.keyboard.type("q");
  EXPECT_EQ(rig.run(), 0);
  EXPECT_EQ(rig.console.text, "Unknown Command -  - Aborting");
  EXPECT_EQ(rig.keyboard.reads, 1);
}

TEST(Loop, AbortKeyWaitAtTheEndOfInputJustEnds) {
  Rig rig;
  rig.load("K\n");
  EXPECT_EQ(rig.run(), 1);
  EXPECT_EQ(rig.console.text, "Unknown Command - K\n - Aborting");
  EXPECT_TRUE(rig.console.notices.empty());
}

TEST(Loop, TraceWaitsForEnterOnly) {
  Rig rig;
  rig.load(":STEP+\nE\n");
  // The explicit length 4 keeps the embedded NUL. The first three keys are read and dropped, and
  // only the CR lets E run.
  rig.keyboard.type(std::string("x\0;\r", 4));
  EXPECT_EQ(rig.run(), 0);
  EXPECT_EQ(rig.keyboard.reads, 4);
  EXPECT_TRUE(rig.keyboard.keys.empty());
}

TEST(Loop, TraceEndsTheRunWhenKeyboardInputEnds) {
  Rig rig;
  rig.load(":STEP+\nE\n");
  // Unlike the abort wait, which ends silently, this gives its own exit code and a notice.
  EXPECT_EQ(rig.run(), 3);
  EXPECT_EQ(rig.keyboard.reads, 1);
  EXPECT_EQ(rig.console.notices, std::vector<std::string>{"keyboard input ended"});
}

}  // namespace
}  // namespace zqt
