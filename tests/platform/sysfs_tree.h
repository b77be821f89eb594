// A fake sysfs tree (with /dev/serial/by-id beside it) in a scratch
// directory: the ttys, their devices and drivers, USB adapters and their
// stable names, as list_serial_devices() reads them under its root.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zqt::testing {

class SysfsTree {
 public:
  SysfsTree() {
    char pattern[] = "/tmp/zqt-sysfs-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) root = pattern;
  }
  ~SysfsTree() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  SysfsTree(const SysfsTree&) = delete;
  SysfsTree& operator=(const SysfsTree&) = delete;

  std::string dir(const std::string& path) {
    std::filesystem::create_directories(root + "/" + path);
    return path;
  }
  void file(const std::string& path, const std::string& text) {
    std::ofstream(root + "/" + path) << text << "\n";
  }
  void link(const std::string& path, const std::string& target) {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + path).parent_path());
    std::filesystem::create_directory_symlink(root + "/" + target, root + "/" + path);
  }
  // A device directory on `bus`, bound to `driver` unless that is empty.
  std::string device(const std::string& path, const std::string& bus, const std::string& driver) {
    dir(path);
    dir("sys/bus/" + bus + "/drivers");
    link(path + "/subsystem", "sys/bus/" + bus);
    if (!driver.empty()) link(path + "/driver", dir("sys/bus/" + bus + "/drivers/" + driver));
    return path;
  }
  void tty(const std::string& name, const std::string& device_path) {
    std::string node = dir(device_path + "/tty/" + name);
    link(node + "/device", device_path);
    link("sys/class/tty/" + name, node);
  }
  void usb_adapter(const std::string& name, const std::string& port, const std::string& vid,
                   const std::string& pid, const std::string& serial, const std::string& maker,
                   const std::string& product, const std::string& driver, bool usb_serial_port) {
    std::string usb = device("sys/devices/pci0000:00/usb1/" + port, "usb", "usb");
    file(usb + "/idVendor", vid);
    file(usb + "/idProduct", pid);
    if (!serial.empty()) file(usb + "/serial", serial);
    file(usb + "/manufacturer", maker);
    file(usb + "/product", product);
    std::string interface = device(usb + "/" + port + ":1.0", "usb", usb_serial_port ? "" : driver);
    tty(name, usb_serial_port ? device(interface + "/" + name, "usb-serial", driver) : interface);
  }
  void by_id(const std::string& name, const std::string& tty_name) {
    dir("dev/serial/by-id");
    std::filesystem::create_symlink("../../" + tty_name, root + "/dev/serial/by-id/" + name);
  }

  // Takes a tty out of the tree, as when its adapter is unplugged.
  void remove_tty(const std::string& name) {
    std::error_code ignored;
    std::filesystem::remove(root + "/sys/class/tty/" + name, ignored);
  }

  std::string root;
};

}  // namespace zqt::testing
