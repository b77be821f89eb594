/*
 * Checks the advice shown when a user may not open a device, and the lookup of the owner, group
 * and mode it rests on. The advice cases are made-up records, so they need neither a device nor a
 * group on the machine.
 */
#include "platform/device_access.h"

#include <gtest/gtest.h>

namespace zqt {
namespace {

TEST(DeviceAccess, AdviceFollowsWhatTheDeviceAndTheGroupsSay) {
  // The mode is weighed before the two membership flags: 0640 gives the group no write access, so
  // joining it would not help and the advice names the owner instead.
  const struct {
    const char* what;
    DeviceAccess access;
    std::string advice;
  } cases[] = {
      {"not in the group",
       {"root", "dialout", 0660, false, false},
       "the device belongs to the group dialout, which this user is not in: sudo usermod -aG dialout $USER, "
       "then log in again"},
      {"added to the group after logging in",
       {"root", "uucp", 0660, false, true},
       "the device belongs to the group uucp, which this user joined after logging in: log in again (or run "
       "newgrp uucp)"},
      {"a group that may only read",
       {"root", "dialout", 0640, false, false},
       "its mode 0640 lets only its owner root open it (a udev rule can give it to a group such as dialout)"},
      {"owner only",
       {"alice", "tty", 0600, true, true},
       "its mode 0600 lets only its owner alice open it (a udev rule can give it to a group such as "
       "dialout)"},
      {"in the group already: something else refuses", {"root", "dialout", 0660, true, true}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(device_access_advice(c.access), c.advice) << c.what;
}

TEST(DeviceAccess, LooksUpTheOwnerGroupAndMode) {
  DeviceAccess access;
  ASSERT_TRUE(look_up_device_access("/dev/null", access));
  EXPECT_EQ(access.owner, "root");
  // The full st_mode of this character device is 020666, so the file type bits must be gone.
  EXPECT_EQ(access.mode, 0666u);
  EXPECT_FALSE(look_up_device_access("/nonexistent/device", access));
}

}  // namespace
}  // namespace zqt
