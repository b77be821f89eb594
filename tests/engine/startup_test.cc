/*
 * Calls run_program with argument lists holding a 5000-character name and compares the whole
 * console text, so any shortening shows up.
 */
#include "engine/startup.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

TEST(Startup, EchoesLongFileNamesWhole) {
  const std::string long_name(5000, 'n');
  {
    Rig rig;
    const char* argv[] = {"zqt", long_name.c_str()};
    EXPECT_EQ(run_program(rig.platform, 2, argv), 0);
    EXPECT_EQ(rig.console.text, long_name + "\r\n");  // no such script: the echo is all
  }
  {
    // Here the script exists and the long name is the fourth argument, which must come back whole
    // in the loading message while the run still returns 0.
    Rig rig;
    rig.files.contents["S.ZQT"] = "E\r\n";
    const char* argv[] = {"zqt", "S.ZQT", "PIPE", long_name.c_str()};
    EXPECT_EQ(run_program(rig.platform, 4, argv), 0);
    EXPECT_EQ(rig.console.text,
              "S.ZQT\r\nCompiling - First Pass \r\n0 line lables\r\nCompiling - Second Pass \r\n"
              "Loading script " +
                  long_name + "\r\n");
  }
}

}  // namespace
}  // namespace zqt
