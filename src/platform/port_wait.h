// --wait-port: a port that is not there yet (a device path or a usb:
// adapter that does not exist, a network far end that refuses the
// connection) or that another program holds is waited for, at start and
// whenever it is opened again, instead of failing at once.
#pragma once

#include <cstdint>

namespace zqt {

struct PortWaiting {
  bool on = false;
  std::uint32_t limit_s = 0;  // 0: no limit

  // The end of a wait that begins at `now_ms`.
  std::uint64_t deadline(std::uint64_t now_ms) const {
    return limit_s == 0 ? UINT64_MAX : now_ms + std::uint64_t{limit_s} * 1000;
  }
};

// How often a port that is waited for is tried again.
inline constexpr std::uint64_t kPortRetryMs = 250;

}  // namespace zqt
