// --check: the faults a script shows without running it. Every line is
// decoded as a run decodes it (decode_line) and the checker reports what the
// decoder found, with the label table and the causes line_notes knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "platform/platform.h"

namespace zqt {

enum class Severity : std::uint8_t {
  kWarning,  // the line runs, but not as it reads
  kError,    // running the line (or taking its branch) ends the run
};

struct Finding {
  std::size_t line = 0;  // 1-based
  Severity severity = Severity::kError;
  std::string text;
};

using FindingSink = std::function<void(const Finding&)>;

// Tells `sink` the findings of a script image, in line order, as they are
// found: however many there are, they are never all kept.
void check_script(const char* image, std::size_t size, const FindingSink& sink);
// The same, all at once.
std::vector<Finding> check_script(const char* image, std::size_t size);

// "error" or "warning".
const char* severity_name(Severity severity);

// Runs --check on the script the options name, on its keystroke script and
// on the rule file of a sim: port (from --port, or `env_port`, the value of
// ZQT_COM2): the findings go to standard error (and to the log of --log) as
// "FILE:LINE: error|warning: TEXT". Returns 1 when there is an error, 0
// otherwise, 2 when the script cannot be read.
int run_check(Files& files, Console& console, Clock& clock, const Options& options,
              const char* env_port = nullptr);

}  // namespace zqt
