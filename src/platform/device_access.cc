/*
 * Gathers a device's mode, owner and group from stat and the user databases, then words a hint on
 * what keeps this user from opening it. look_up_device_access fills the DeviceAccess that
 * device_access_advice reads; the advice tests the mode first, then the groups the process holds,
 * then those the database lists.
 */
#include "platform/device_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace zqt {
namespace {

constexpr unsigned kGroupReadWrite = S_IRGRP | S_IWGRP;

std::string octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode & 07777u);
  return text;
}

// Room for the group and user database entries (a group may list many).
std::vector<char> entry_buffer() {
  long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
  return std::vector<char>(size > 0 ? static_cast<std::size_t>(size) : 16384);
}

bool process_has_group(gid_t gid) {
  // Tested apart because getgroups may leave the effective group out.
  if (::getegid() == gid) return true;
  int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // On failure count is -1, so the loop below does not run.
  count = ::getgroups(count, groups.data());
  for (int i = 0; i < count; ++i) {
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  }
  return false;
}

}  // namespace

bool look_up_device_access(const char* path, DeviceAccess& out) {
  struct stat info {};
  if (::stat(path, &info) != 0) return false;
  out = DeviceAccess{};
  out.mode = static_cast<unsigned>(info.st_mode) & 07777u;
  // The numeric ids stay as the text when no name is found below.
  out.owner = std::to_string(info.st_uid);
  out.group = std::to_string(info.st_gid);
  out.in_group = process_has_group(info.st_gid);

  std::vector<char> buffer = entry_buffer();
  std::string user;
  passwd pw{};
  passwd* found_user = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found_user) == 0 &&
      found_user != nullptr) {
    // Copied now: pw's strings lie in buffer, which the next lookups overwrite.
    user = pw.pw_name;
    // A user's primary group often does not list them in gr_mem, so it is compared here.
    out.group_lists = pw.pw_gid == info.st_gid;
  }
  passwd owner{};
  passwd* found_owner = nullptr;
  if (::getpwuid_r(info.st_uid, &owner, buffer.data(), buffer.size(), &found_owner) == 0 &&
      found_owner != nullptr)
    out.owner = owner.pw_name;
  group gr{};
  group* found_group = nullptr;
  if (::getgrgid_r(info.st_gid, &gr, buffer.data(), buffer.size(), &found_group) == 0 &&
      found_group != nullptr) {
    out.group = gr.gr_name;
    for (char** member = gr.gr_mem; member != nullptr && *member != nullptr; ++member) {
      if (!user.empty() && user == *member) out.group_lists = true;
    }
  }
  return true;
}

std::string device_access_advice(const DeviceAccess& access) {
  // Both bits are needed: 0640 leaves only 0040 and takes this branch.
  if ((access.mode & kGroupReadWrite) != kGroupReadWrite) {
    return "its mode " + octal(access.mode) + " lets only its owner " + access.owner +
           " open it (a udev rule can give it to a group such as dialout)";
  }
  if (access.in_group) return {};
  // A process keeps the groups it got at login, so the database can list a membership that
  // in_group lacks.
  if (access.group_lists) {
    return "the device belongs to the group " + access.group +
           ", which this user joined after logging in: log in again (or run newgrp " + access.group + ")";
  }
  return "the device belongs to the group " + access.group +
         ", which this user is not in: sudo usermod -aG " + access.group + " $USER, then log in again";
}

}  // namespace zqt
