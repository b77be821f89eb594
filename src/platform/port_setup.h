// Which Serial the program talks to: chosen once at start from --port (or
// ZQT_COM2, which takes the same SPEC) and --line.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/port_spec.h"
#include "platform/port_wait.h"
#include "platform/serial_settings.h"
#include "platform/sim_rules.h"

namespace zqt {

struct PortSetup {
  // A device without a path: the device of each port name is chosen as
  // before (ZQT_COM2 for COM2, /dev/ttyS1 without it).
  PortSpec spec;
  bool line_given = false;  // --line replaces the settings the commands ask for
  LineSettings line;
  SimScript sim;        // the rules of a sim: port
  bool share = false;   // --share-port: a device is held shared, without a lock file
  PortWaiting waiting;  // --wait-port
};

// `port_option` is what --port gives after "COM2=" (empty: not given), `env_spec` the
// value of ZQT_COM2 (nullptr: unset), `line_option` the text of --line
// (empty: not given). A sim: port's rule file is read and checked here.
// Returns an empty text on success, otherwise what is wrong.
std::string make_port_setup(const std::string& port_option, const char* env_spec,
                            const std::string& line_option, PortSetup& out);

// The Serial of `setup`; its notices go through `console`, its waits
// through `clock`.
std::unique_ptr<Serial> make_serial(const PortSetup& setup, Console& console, Clock& clock);

}  // namespace zqt
