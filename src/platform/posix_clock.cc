#include <time.h>

#include <climits>

#include "platform/posix_platform.h"
#include "platform/stop_request.h"

namespace zqt {

int PosixClock::wait_for_sources(WaitSource* sources, std::size_t count, std::uint64_t deadline_ms,
                                 OnStop on_stop) {
  for (;;) {
    if (on_stop == OnStop::kEnd && stop_requested() != 0) return 0;
    const std::uint64_t now = monotonic_ms();
    // A wait whose time is up looks at nothing: a source that is always
    // ready (a far end that never pauses) cannot keep it going.
    if (deadline_ms <= now) return 0;
    const std::uint64_t left = deadline_ms - now;
    const int ready =
        poll_sources(sources, count,
                     left < static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(left) : INT_MAX, on_stop);
    if (ready > 0 || monotonic_ms() >= deadline_ms) return ready;
  }
}

Clock& system_clock() {
  static PosixClock clock;
  return clock;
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
