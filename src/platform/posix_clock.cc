#include <poll.h>

#include <cerrno>
#include <chrono>

#include "platform/posix_platform.h"
#include "platform/stop_request.h"

namespace zqt {

// Waits on the stop descriptor, so a stop ends the sleep at once.
void PosixClock::sleep_ms(std::uint32_t milliseconds) {
  using std::chrono::steady_clock;
  steady_clock::time_point until = steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (stop_requested() != 0) return;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - steady_clock::now()).count();
    if (left <= 0) return;
    pollfd p{stop_wakeup_fd(), POLLIN, 0};
    (void)::poll(&p, 1, static_cast<int>(left < INT32_MAX ? left : INT32_MAX));
  }
}

std::uint64_t PosixClock::monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::int64_t PosixClock::wall_clock_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + static_cast<std::int64_t>(now.tv_nsec) / 1000000;
}

// There is no speaker to drive: a tone keeps its duration and prints nothing.
void PosixSpeaker::beep(std::uint32_t, std::uint32_t duration_ms) { clock_.sleep_ms(duration_ms); }

}  // namespace zqt
