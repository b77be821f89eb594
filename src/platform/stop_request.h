// A stop asked for while the run goes on: SIGINT, SIGTERM or SIGHUP, a
// standard output that nobody reads any more (SIGPIPE), or one that cannot
// be written (kStopOutputFailed). The signal handler
// only records it; the execution loop ends the run after the current
// command, and blocking waits (keys, the wait command) end early: they watch
// stop_wakeup_fd() as well as what they wait for.
#pragma once

#include <csignal>

namespace zqt {

namespace detail {
// Written only by request_stop() and clear_stop_request(); read inline so
// the execution loop pays one load per line for watching it.
extern volatile std::sig_atomic_t g_stop_signal;
}  // namespace detail

// The stop of a run whose standard output could not be written (no signal).
inline constexpr int kStopOutputFailed = 1000;

// Records a stop for signal `sig` and wakes every wait; async-signal-safe.
// The first stop counts.
void request_stop(int sig);

// The signal of the stop asked for, 0 when none.
inline int stop_requested() { return detail::g_stop_signal; }

// A descriptor that turns readable once a stop is asked for, or -1 before
// prepare_stop_wakeup() has run.
int stop_wakeup_fd();

// Makes the descriptor of stop_wakeup_fd(); false when that fails.
bool prepare_stop_wakeup();

// Forgets a stop (for tests that run several times in one process).
void clear_stop_request();

}  // namespace zqt
