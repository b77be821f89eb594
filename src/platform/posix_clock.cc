#include <cerrno>
#include <ctime>

#include "platform/posix_platform.h"

namespace zqt {

void PosixClock::sleep_ms(std::uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::uint64_t PosixClock::monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

// There is no speaker to drive: a tone keeps its duration and prints nothing.
void PosixSpeaker::beep(std::uint32_t, std::uint32_t duration_ms) { clock_.sleep_ms(duration_ms); }

}  // namespace zqt
