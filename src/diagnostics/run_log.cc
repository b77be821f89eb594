/*
 * Opens the transcript for a run and builds the text of its first event. Opening gathers the input
 * files that must not be overwritten and leaves the checks to Transcript::open. The header text
 * quotes the command line, then adds version, time, port and line settings. It has to begin with
 * "start zqt", because is_transcript_head looks for those words when a later run reuses the file.
 */
#include "diagnostics/run_log.h"

#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/json_transcript.h"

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

std::string shell_quoted(std::string_view argument) {
  constexpr std::string_view kPlain = "-_./:=,+@%";
  // An empty argument counts as not plain, so it shows as '' instead of vanishing from the command
  // line.
  bool plain = !argument.empty();
  for (char c : argument) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && kPlain.find(c) == std::string_view::npos) plain = false;
  }
  if (plain) return std::string(argument);
  std::string quoted = "'";
  for (char c : argument) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped
      // quote added and the quoting reopened: don't becomes 'don'\''t'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  // Control bytes become \xNN here, so an LF in an argument cannot split the header into two
  // lines.
  return terminal_safe(quoted + "'");
}

std::string transcript_header(const Options& options, const char* env_port, std::int64_t wall_ms) {
  std::string header = "start zqt";
  for (std::size_t i = 1; i < options.command_line.size(); ++i)
    header += " " + shell_quoted(options.command_line[i]);
  header += std::string("; zqt ") + version_text() + ", " + iso8601_utc(wall_ms) + "; port COM2 ";
  // --port wins over the environment, and an environment value that is set but empty counts as
  // unset.
  if (!options.port.empty()) {
    header += terminal_safe(options.port) + " (--port)";
  } else if (env_port != nullptr && *env_port != '\0') {
    header += terminal_safe(env_port) + " (ZQT_COM2)";
  } else {
    header += "/dev/ttyS1 (the default)";
  }
  header +=
      ", line " + (options.line.empty() ? std::string("9600,8N1,xonxoff") : terminal_safe(options.line));
  return header;
}

}  // namespace zqt
