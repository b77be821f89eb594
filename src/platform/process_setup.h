// What the process sets up before anything else, and how it ends after a
// stop by signal.
#pragma once

#include <string>

namespace zqt {

// Opens descriptors 0, 1 and 2 on /dev/null where they are closed, so no
// file the program opens later takes their place (a record file on
// descriptor 1 would receive the screen output). False when that fails.
bool open_missing_std_descriptors();

// Makes `dir` the working directory (-C DIR), so every relative name the
// run uses is found there. Returns an empty text on success, otherwise what
// went wrong ("cannot change to directory runs/7: No such file or directory").
std::string change_directory(const std::string& dir);

// Installs the signal handling of the whole run:
// - SIGINT, SIGTERM, SIGHUP ask for a stop (see stop_request.h) unless they
//   are ignored (nohup); a second one ends the process at once;
// - SIGPIPE is ignored: a write to a closed output fails with EPIPE instead,
//   and a closed standard output stops the run quietly;
// - SIGXFSZ is ignored: a write beyond the file size limit fails with EFBIG
//   and is reported like any other failed write;
// - SIGQUIT, SIGABRT (an allocation failure ends that way), SIGSEGV, SIGBUS,
//   SIGFPE and SIGILL put the terminal's mode back first, then do what they
//   did before (the default, or a handler installed earlier).
void install_signal_handling();

// The exit code for a run that returned `code`: after a stop by SIGINT,
// SIGTERM or SIGHUP the process ends by that signal (the terminal restored
// and output flushed by then), so its parent sees how it ended; after a
// closed standard output it is 128 + SIGPIPE; after a standard output that
// could not be written, `code` itself.
int exit_code_after_stop(int code);

}  // namespace zqt
