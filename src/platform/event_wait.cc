/*
 * Copies the caller's sources into a poll array on the stack, puts the stop descriptor behind
 * them, and writes what happened back into each source's `ready`.
 */
#include "platform/event_wait.h"

#include <poll.h>

#include <cerrno>

#include "platform/stop_request.h"

namespace zqt {

int poll_sources(WaitSource* sources, std::size_t count, int timeout_ms, OnStop on_stop) {
  if (count > kMaxWaitSources) count = kMaxWaitSources;
  pollfd p[kMaxWaitSources + 1];
  for (std::size_t i = 0; i < count; ++i) {
    p[i] = pollfd{sources[i].fd, sources[i].events, 0};
    sources[i].ready = 0;
  }
  const bool stops = on_stop == OnStop::kEnd;
  p[count] = pollfd{stops ? stop_wakeup_fd() : -1, POLLIN, 0};
  for (;;) {
    if (stops && stop_requested() != 0) return 0;
    const int n = ::poll(p, static_cast<nfds_t>(count + 1), timeout_ms);
    // A signal cut the poll short: going round looks at the stop request again before polling
    // anew.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    int ready = 0;
    for (std::size_t i = 0; i < count; ++i) {
      sources[i].ready = p[i].revents;
      if (p[i].revents != 0) ++ready;
    }
    return ready;
  }
}

}  // namespace zqt
