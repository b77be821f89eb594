// The transcript a run or a check keeps with --log FILE or --log-append FILE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "diagnostics/transcript.h"
#include "platform/platform.h"

namespace zqt {

// Opens the transcript that `options` ask for, kept off the files the run
// reads (the script, the keystroke script, the simulator rules). Failures of
// its writes are told on `console`. False, after telling why on `console`,
// when it may not be used.
bool open_run_log(Transcript& log, Console& console, const Options& options);

// The first event of a run's transcript: the command line, zqt's version,
// the date and time (UTC) and the port with its line settings:
//   start zqt --log RUN.LOG DIAL.ZQT; zqt 1.1.0, 2026-12-17T19:44:54.120Z;
//   port COM2 /dev/ttyS1 (the default), line 9600,8N1,xonxoff
// (one line). `env_port` is ZQT_COM2 (nullptr: unset), `wall_ms` the time.
std::string transcript_header(const Options& options, const char* env_port, std::int64_t wall_ms);

// An argument as a shell would need it typed: as it is when it holds only
// letters, digits and -_./:=,+@%, otherwise in single quotes.
std::string shell_quoted(std::string_view argument);

}  // namespace zqt
