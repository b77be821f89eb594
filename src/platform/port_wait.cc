#include "platform/port_wait.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/stop_request.h"

namespace zqt {

std::int64_t monotonic_now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

short wait_port(int fd, short events, std::int64_t deadline_ms) {
  pollfd p[2] = {{fd, events, 0}, {stop_wakeup_fd(), POLLIN, 0}};
  for (;;) {
    if (stop_requested() != 0) return 0;
    const std::int64_t left = deadline_ms - monotonic_now_ms();
    if (left <= 0) return 0;
    // A poll with nothing to watch is a sleep; -1 entries are skipped.
    int n = ::poll(p, 2, static_cast<int>(std::min<std::int64_t>(left, INT_MAX)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return POLLERR;
    if (p[0].revents != 0) return p[0].revents;
    if (n == 0) return 0;
    // Only the stop descriptor: the stop is seen at the top.
    if (stop_requested() == 0) return 0;
  }
}

}  // namespace zqt
