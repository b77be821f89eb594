/*
 * Turns the option texts into a checked PortSetup and later builds the matching Serial from it.
 * make_port_setup goes from line settings to port spec to simulator rules and returns at the first
 * error. make_serial parses none of this again; it picks the implementation by spec.kind alone.
 */
#include "platform/port_setup.h"

#include <utility>
#include <vector>

#include "platform/line_option.h"
#include "platform/net_serial.h"
#include "platform/posix_platform.h"
#include "platform/posix_serial.h"
#include "platform/sim_serial.h"
#include "platform/whole_file.h"

namespace zqt {
namespace {

// 1048576 bytes, the limit handed to read_whole_file.
constexpr std::size_t kSimFileLimit = std::size_t{1} << 20;

std::string read_sim_file(const std::string& path, SimScript& script) {
  PosixFiles files;
  std::vector<char> bytes;
  std::string why = read_whole_file(files, path.c_str(), kSimFileLimit, bytes);
  if (!why.empty()) return "cannot read the simulator rules " + path + ": " + why;
  std::string error = parse_sim_script(std::string(bytes.begin(), bytes.end()), script);
  if (!error.empty()) return path + ": " + error;
  script.file = path;
  return {};
}

}  // namespace

std::string make_port_setup(const std::string& port_option, const char* env_spec,
                            const std::string& line_option, PortSetup& out) {
  // Filled locally so that an error leaves `out` untouched. Success replaces all of `out`, so
  // share and waiting go back to their defaults and must be set after this call.
  PortSetup setup;
  if (!line_option.empty()) {
    std::string error = parse_line_option(line_option, setup.line);
    if (!error.empty()) return error;
    setup.line_given = true;
  }
  std::string spec_text = port_option;
  const char* source = "--port";
  // The option wins; an empty ZQT_COM2 counts as unset.
  if (spec_text.empty() && env_spec != nullptr) {
    spec_text = env_spec;
    source = "ZQT_COM2";
  }
  if (!spec_text.empty()) {
    std::string error = parse_port_spec(spec_text, setup.spec);
    if (!error.empty()) return std::string(source) + ": " + error;
    // A path from the environment is looked up per port name, as it always was.
    if (setup.spec.kind == PortKind::kDevice && port_option.empty()) setup.spec.path.clear();
  }
  if (setup.spec.kind == PortKind::kSim) {
    std::string error = read_sim_file(setup.spec.path, setup.sim);
    if (!error.empty()) return error;
  }
  out = std::move(setup);
  return {};
}

std::unique_ptr<Serial> make_serial(const PortSetup& setup, Console& console, Clock& clock) {
  switch (setup.spec.kind) {
    case PortKind::kSim:
      return make_sim_serial(setup.sim, clock);
    case PortKind::kTcp:
    case PortKind::kRfc2217:
      // A null pointer, not default settings, says that --line was not given.
      return make_net_serial(setup.spec, setup.line_given ? &setup.line : nullptr, setup.waiting, console,
                             clock);
    case PortKind::kDevice:
      break;
  }
  // The initializers are positional, so they must follow DeviceSetup's member order.
  return make_posix_serial(
      DeviceSetup{
          setup.spec.path, setup.line_given, setup.line, setup.share, {}, setup.spec.usb, {}, setup.waiting},
      &console, &clock);
}

}  // namespace zqt
