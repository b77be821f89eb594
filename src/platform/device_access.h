// Why a serial device refused to open for want of permission, and what lets
// this user in: the group that owns the device, and how to join it.
#pragma once

#include <string>

namespace zqt {

// What the device's owner, group and mode say about this user.
struct DeviceAccess {
  std::string owner;         // the owning user's name (or its number)
  std::string group;         // the owning group's name (or its number)
  unsigned mode = 0;         // the permission bits
  bool in_group = false;     // this process has the group
  bool group_lists = false;  // the group database has this user in the group
};

// Looks up `path`; false when it cannot be looked at.
bool look_up_device_access(const char* path, DeviceAccess& out);

// The advice for a device that refused this user: join the group (or log in
// again when that was done after this login), or that only its owner may
// open it. "" when it says nothing the user can act on (the process has the
// group that may use the device).
std::string device_access_advice(const DeviceAccess& access);

}  // namespace zqt
