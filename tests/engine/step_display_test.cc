/*
 * Calls show_step directly, without running a script, and searches the console text for cursor
 * escapes followed by the expected contents. An Enter is typed beforehand because show_step waits
 * for a key before it proceeds.
 */
#include "engine/step_display.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

TEST(StepDisplay, ShowsRegistersCutTo54AndSignedNumbers) {
  Rig rig;
  // 60 characters go in and 54 must show; the search for 55 in a row proves that no more appear.
  assign_text(rig.st.regs.str[2], std::string(60, 'Q').c_str());
  rig.st.regs.num[4] = -5;
  rig.set_line("PX\r\n");
  rig.keyboard.type("\r");
  ASSERT_TRUE(show_step(rig.st).proceeds());
  const std::string& screen = rig.console.text;
  EXPECT_NE(screen.find("\x1b[3;22H\"" + std::string(54, 'Q') + "\""), std::string::npos);
  EXPECT_EQ(screen.find(std::string(55, 'Q')), std::string::npos);
  EXPECT_NE(screen.find("\x1b[15;22H-5"), std::string::npos);
  EXPECT_NE(screen.find("\x1b[24;1HPX\r\n"), std::string::npos);
  EXPECT_EQ(screen.substr(screen.size() - 3), "\x1b[u");
}

TEST(StepDisplay, CommandLineOfMoreThan80BytesShowsIts79First) {
  // Both sides of the limit: 80 bytes show whole, while 81 show 79, which here drops just the CR
  // LF.
  for (std::size_t total : {80u, 81u}) {
    Rig rig;
    std::string line(total - 2, 'x');
    line[0] = 'P';
    line.append("\r\n");
    rig.set_line(line);
    rig.keyboard.type("\r");
    ASSERT_TRUE(show_step(rig.st).proceeds());
    std::string shown = total == 80 ? line : line.substr(0, 79);
    EXPECT_NE(rig.console.text.find("\x1b[24;1H" + shown + "\x1b[1;22H"), std::string::npos) << total;
    EXPECT_EQ(std::string(rig.st.line()), line) << "the line itself is executed whole";
  }
}

}  // namespace
}  // namespace zqt
