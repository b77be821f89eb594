#include "platform/port_notices.h"

#include <gtest/gtest.h>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

// A notice is told once while it repeats; the latest is kept whether told or
// not; after a success the same failure is told again; advice is told but is
// not the latest notice.
TEST(PortNotices, TellsARepeatOnceUntilForgotten) {
  testing::FakeConsole console;
  PortNotices notices(&console);
  EXPECT_STREQ(notices.latest(), "");
  notices.tell("COM2", "/dev/ttyS1", "cannot open", 0);
  notices.tell("COM2", "/dev/ttyS1", "cannot open", 0);
  EXPECT_EQ(console.notices, (std::vector<std::string>{"COM2 (/dev/ttyS1): cannot open"}));
  EXPECT_STREQ(notices.latest(), "COM2 (/dev/ttyS1): cannot open");
  notices.advise("COM2", "/dev/ttyS1", "join the group dialout");
  EXPECT_STREQ(notices.latest(), "COM2 (/dev/ttyS1): cannot open");
  notices.forget();
  notices.tell("COM2", "/dev/ttyS1", "cannot open", 0);
  EXPECT_EQ(console.notices.size(), 3u);
  EXPECT_EQ(console.notices.back(), "COM2 (/dev/ttyS1): cannot open");
}

}  // namespace
}  // namespace zqt
