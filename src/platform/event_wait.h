// The one place where the program waits, in the manner of an event loop:
// every command that waits (the receive, a transmit that the device holds
// back, a connection being made or settled, the keyboard, the wait command,
// a standard output or a transcript that takes no more) hands its
// descriptors and its deadline to Clock::wait_until(), which polls them
// together with the stop descriptor. This file holds the poll itself.
#pragma once

#include <cstddef>

namespace zqt {

// A descriptor to wait for, and what it waits for (POLLIN, POLLOUT); `ready`
// is filled with what happened to it (0: nothing).
struct WaitSource {
  int fd = -1;
  short events = 0;
  short ready = 0;
};

// At most this many sources in one wait, besides the stop descriptor.
inline constexpr std::size_t kMaxWaitSources = 4;

// What a stop asked for does to a wait.
enum class OnStop {
  kEnd,   // ends it at once (every wait of a command)
  kGoOn,  // lets it run to its deadline (the last output of a run that is being stopped)
};

// Polls `sources` (at most kMaxWaitSources; fd -1 entries are skipped) and,
// with OnStop::kEnd, the stop descriptor, for at most `timeout_ms` (0: only
// looks). Returns the number of sources ready (0: the time is up, a stop
// came or the poll failed).
int poll_sources(WaitSource* sources, std::size_t count, int timeout_ms, OnStop on_stop = OnStop::kEnd);

}  // namespace zqt
