// The serial port on a POSIX terminal device.
//
// The port name "COM2" is the device named by the environment variable
// ZQT_COM2, or /dev/ttyS1 when that is unset or empty. The device is opened
// on its first use and held until the run ends: the descriptor, its line
// settings and its locks stay. The open is non-blocking and never makes the
// device the controlling terminal, so no open waits for carrier and a
// hang-up on the line cannot stop the program. The device is held
// exclusively (flock and a lock file, see port_lock.h) unless it is shared
// on purpose (a shared flock, no lock file); a lock that cannot be had at
// once means the port is not available. Failures are told on stderr, naming
// the device and the system's reason.
//
// A held device that fails (it hangs up, reports an I/O error, its device
// node goes away or now names another device) is let go with its locks,
// told once, and opened again from its name at the next command.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/port_wait.h"
#include "platform/serial_settings.h"

namespace zqt {

struct DeviceSetup {
  // The device of every port name; empty: chosen per port name as above.
  std::string path;
  // Settings that replace those the commands ask for (--line).
  bool line_given = false;
  LineSettings line;
  // --share-port: a shared lock and no lock file, so other programs that
  // share it may use the device at the same time.
  bool share = false;
  // Where lock files are kept; empty: /run/lock, then /var/lock.
  std::vector<std::string> lock_directories;
  // usb:VID:PID[:SERIAL]: the device is the USB adapter with these ids,
  // looked up again each time the port is opened (an adapter plugged in
  // again may get another ttyUSB number). Replaces `path`.
  std::string usb;
  // Put before /sys and /dev when looking up a usb: adapter (tests: a copy
  // of the tree); empty for the machine itself.
  std::string device_root;
  // --wait-port: a device that does not exist, or that another program
  // holds, is waited for.
  PortWaiting waiting;
};

// Notices go through `console` (standard error without one); waits and
// time through `clock` (the system's without one).
std::unique_ptr<Serial> make_posix_serial(const DeviceSetup& setup = {}, Console* console = nullptr,
                                          Clock* clock = nullptr);

}  // namespace zqt
