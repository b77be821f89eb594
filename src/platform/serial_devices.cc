#include "platform/serial_devices.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace zqt {
namespace {

// How far above a tty's device its USB device may lie (usb-serial port,
// interface, device).
constexpr int kUsbSearchDepth = 4;
// A sysfs attribute is a short line; more than this is not read.
constexpr std::size_t kAttributeMax = 256;

std::vector<std::string> directory_entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  }
  ::closedir(d);
  return names;
}

std::string base_name(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parent_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The target of a symbolic link; empty when it is none.
std::string link_target(const std::string& path) {
  char target[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// A sysfs attribute's text without its line end; empty when it is missing.
// Read with read(2): a file stream would link the C++ locale machinery in,
// half of the binary's code and most of its start-up relocations.
std::string attribute(const std::string& dir, const char* name) {
  std::string text(kAttributeMax, '\0');
  std::size_t got = 0;
  int fd = ::open((dir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) {
    while (got < text.size()) {
      ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  text.resize(got);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The driver of the device at `dir`. The serial core's own port devices
// (the serial-base bus) stand between a tty and the device of its hardware:
// the driver is that of the hardware.
std::string driver_of(std::string dir) {
  for (int depth = 0; depth < 4; ++depth) {
    std::string driver = base_name(link_target(dir + "/driver"));
    if (base_name(link_target(dir + "/subsystem")) != "serial-base") return driver;
    dir = parent_of(dir);
  }
  return {};
}

void add_usb_details(const std::string& device_dir, const std::string& devices_root, SerialDevice& device) {
  std::string dir = device_dir;
  for (int depth = 0; depth < kUsbSearchDepth && dir.size() > devices_root.size(); ++depth) {
    if (exists(dir + "/idVendor")) {
      device.usb = true;
      device.vid = attribute(dir, "idVendor");
      device.pid = attribute(dir, "idProduct");
      device.serial = attribute(dir, "serial");
      device.manufacturer = attribute(dir, "manufacturer");
      device.product = attribute(dir, "product");
      return;
    }
    dir = parent_of(dir);
  }
}

// Names with their numbers compared as numbers: ttyS2 before ttyS10.
bool name_before(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t i_end = i;
      std::size_t j_end = j;
      while (i_end < a.size() && std::isdigit(static_cast<unsigned char>(a[i_end]))) ++i_end;
      while (j_end < b.size() && std::isdigit(static_cast<unsigned char>(b[j_end]))) ++j_end;
      std::string_view x = std::string_view(a).substr(i, i_end - i);
      std::string_view y = std::string_view(b).substr(j, j_end - j);
      while (x.size() > 1 && x[0] == '0') x.remove_prefix(1);
      while (y.size() > 1 && y[0] == '0') y.remove_prefix(1);
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = i_end;
      j = j_end;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

bool same_hex(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool is_hex_id(const std::string& text) {
  return text.size() == 4 && std::all_of(text.begin(), text.end(),
                                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string candidates_text(const std::vector<const SerialDevice*>& devices) {
  std::string text;
  for (const SerialDevice* d : devices) {
    text += "\n  " + d->path + "  " + usb_port_spec(*d);
    if (!d->by_id.empty()) text += "  " + d->by_id;
  }
  return text;
}

}  // namespace

std::vector<SerialDevice> list_serial_devices(const std::string& root) {
  const std::string class_dir = root + "/sys/class/tty";
  const std::string devices_root = real_path(root + "/sys/devices");
  std::vector<std::string> by_id_names = directory_entries(root + "/dev/serial/by-id");
  std::sort(by_id_names.begin(), by_id_names.end());
  std::vector<SerialDevice> devices;
  for (const std::string& name : directory_entries(class_dir)) {
    std::string device_dir = real_path(class_dir + "/" + name + "/device");
    if (device_dir.empty()) continue;
    SerialDevice device;
    device.driver = driver_of(device_dir);
    if (device.driver.empty()) continue;
    device.name = name;
    device.path = "/dev/" + name;
    add_usb_details(device_dir, devices_root, device);
    for (const std::string& link : by_id_names) {
      if (base_name(link_target(root + "/dev/serial/by-id/" + link)) == name) {
        device.by_id = "/dev/serial/by-id/" + link;
        break;
      }
    }
    devices.push_back(std::move(device));
  }
  std::sort(devices.begin(), devices.end(),
            [](const SerialDevice& a, const SerialDevice& b) { return name_before(a.name, b.name); });
  return devices;
}

bool is_usb_port_spec(const std::string& spec) { return spec.rfind("usb:", 0) == 0; }

std::string usb_port_spec(const SerialDevice& device) {
  std::string spec = "usb:" + device.vid + ":" + device.pid;
  if (!device.serial.empty()) spec += ":" + device.serial;
  return spec;
}

std::string find_usb_device(const std::string& spec, const std::vector<SerialDevice>& devices,
                            std::string& path) {
  // usb:VID:PID[:SERIAL]; a serial number may itself hold ':'.
  std::string rest = spec.substr(4);
  std::size_t first = rest.find(':');
  std::string vid = rest.substr(0, first);
  std::string pid = first == std::string::npos ? "" : rest.substr(first + 1);
  std::string serial;
  std::size_t second = pid.find(':');
  bool serial_given = second != std::string::npos;
  if (serial_given) {
    serial = pid.substr(second + 1);
    pid.resize(second);
  }
  if (!is_hex_id(vid) || !is_hex_id(pid) || (serial_given && serial.empty())) {
    return "port '" + spec + "' is no usb:VID:PID or usb:VID:PID:SERIAL (VID and PID four hex digits)";
  }
  std::vector<const SerialDevice*> usb;
  std::vector<const SerialDevice*> matches;
  for (const SerialDevice& d : devices) {
    if (!d.usb) continue;
    usb.push_back(&d);
    if (same_hex(d.vid, vid) && same_hex(d.pid, pid) && (!serial_given || d.serial == serial))
      matches.push_back(&d);
  }
  if (matches.size() == 1) {
    path = matches[0]->path;
    return {};
  }
  if (matches.empty()) {
    if (usb.empty()) return "port '" + spec + "': this machine has no USB serial device";
    return "port '" + spec + "' matches no USB serial device; these are plugged in:" + candidates_text(usb);
  }
  return "port '" + spec + "' matches " + std::to_string(matches.size()) +
         " devices; name one by its serial number or its path:" + candidates_text(matches);
}

std::string resolve_usb_port(std::string& port_option, const char* env_spec) {
  std::string spec = !port_option.empty() ? port_option : env_spec != nullptr ? env_spec : "";
  if (!is_usb_port_spec(spec)) return {};
  return find_usb_device(spec, list_serial_devices(), port_option);
}

}  // namespace zqt
