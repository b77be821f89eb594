// zqt: runs a script that talks to an operator and to a device on a serial
// port. Usage: zqt [OPTION]... SCRIPT [PIPE [KEYSTROKE-SCRIPT]]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "check/static_check.h"
#include "cli/options.h"
#include "platform/key_diagnostic.h"
#include "platform/posix_platform.h"
#include "platform/process_setup.h"
#include "platform/serial_devices.h"
#include "program/startup.h"
#include "tools/tool_modes.h"

int main(int argc, char** argv) {
  // Before anything is opened, so no file takes the place of a closed one.
  if (!zqt::open_missing_std_descriptors()) return 127;
  zqt::Options options;
  std::string error = zqt::parse_options(argc, argv, options);
  if (error.empty()) error = zqt::tool_option_error(options);
  if (!error.empty()) {
    std::fprintf(stderr, "zqt: %s\nTry 'zqt --help' for more information.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(zqt::help_text(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("zqt %s\n", zqt::version_text());
    return 0;
  }
  if (!options.directory.empty()) {
    // Before any file is named: the script, the log, the rules, the
    // keystroke script and the record files are all found there.
    error = zqt::change_directory(options.directory);
    if (!error.empty()) {
      std::fprintf(stderr, "zqt: %s\n", error.c_str());
      return 2;
    }
  }
  if (zqt::runs_a_tool(options)) return zqt::run_tool(options);
  if (options.check) {
    // Runs nothing: no terminal mode, no port.
    auto console = std::make_unique<zqt::PosixConsole>();
    zqt::PosixFiles files;
    zqt::PosixClock clock;
    return zqt::run_check(files, *console, clock, options, std::getenv("ZQT_COM2"));
  }
  zqt::PortSetup port;
  // A usb: port must name one adapter at start; each open looks it up again.
  std::string usb_device = options.port;
  if (!options.wait_port) error = zqt::resolve_usb_port(usb_device, std::getenv("ZQT_COM2"));
  if (error.empty()) error = zqt::make_port_setup(options.port, std::getenv("ZQT_COM2"), options.line, port);
  if (!error.empty()) {
    std::fprintf(stderr, "zqt: %s\n", error.c_str());
    return 2;
  }
  port.share = options.share_port;
  port.waiting = zqt::PortWaiting{options.wait_port, options.wait_port_s};
  if (port.spec.kind == zqt::PortKind::kSim) options.sim_rules = port.spec.path;
  zqt::install_signal_handling();
  int code;
  {
    // Standard input's terminal, if any, is in raw mode from here on and is
    // restored on every way out, signals included.
    // On the heap: its console's buffer would take two pages of stack that
    // every call below main then passes.
    auto services = std::make_unique<zqt::PosixServices>(port);
    if (options.keys) {
      code = zqt::show_decoded_keys(services->platform().keyboard);
    } else {
      code = zqt::run_program(services->platform(), options);
    }
  }
  return zqt::exit_code_after_stop(code);
}
