#include "diagnostics/run_log.h"

#include <string>
#include <vector>

namespace zqt {

bool open_run_log(Transcript& log, Console& console, const Options& options) {
  std::vector<KeptFile> kept;
  const std::vector<std::string>& args = options.positional;
  if (!args.empty()) kept.push_back({args[0], "the script"});
  if (args.size() >= 3) kept.push_back({args[2], "the keystroke script"});
  if (!options.sim_rules.empty()) kept.push_back({options.sim_rules, "the simulator rules"});
  std::string why = log.open(options.log_path.c_str(), options.log_append, kept);
  if (!why.empty()) {
    console.notice((options.log_path + ": cannot write the log: " + why).c_str());
    return false;
  }
  log.tell_failures_to(console);
  return true;
}

}  // namespace zqt
