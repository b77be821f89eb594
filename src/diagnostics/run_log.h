// The transcript a run or a check keeps with --log FILE or --log-append FILE.
#pragma once

#include "cli/options.h"
#include "diagnostics/transcript.h"
#include "platform/platform.h"

namespace zqt {

// Opens the transcript that `options` ask for, kept off the files the run
// reads (the script, the keystroke script, the simulator rules). Failures of
// its writes are told on `console`. False, after telling why on `console`,
// when it may not be used.
bool open_run_log(Transcript& log, Console& console, const Options& options);

}  // namespace zqt
