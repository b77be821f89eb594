// The one way ports wait: a single poll on the port's descriptor and the
// stop descriptor, with its deadline on the monotonic clock, so a wait ends
// the moment the port is ready, a stop is asked for, or the time is up.
#pragma once

#include <cstdint>

namespace zqt {

// Milliseconds on a clock that never goes back.
std::int64_t monotonic_now_ms();

// Waits until `fd` reports one of `events` (POLLIN, POLLOUT), until
// `deadline_ms` (monotonic_now_ms()'s clock) or until a stop is asked for,
// whichever comes first. `fd` -1 waits for the time or a stop alone.
// Returns the descriptor's poll events (0 on the time-out or a stop).
short wait_port(int fd, short events, std::int64_t deadline_ms);

}  // namespace zqt
