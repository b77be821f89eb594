// How soon a port that failed is opened again. The first open after the
// port failed is tried at once, as every command opens a port that is not
// held. A port that fails again before anything went over it (a device that
// hangs up as soon as it is opened, a far end that drops every connection)
// is not opened in a tight loop: each further open waits 0.1 s, then 0.2 s,
// 0.4 s ... up to 2 s after the last failure, until data passes again.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zqt {

class ReopenPacing {
 public:
  static constexpr std::uint64_t kFirstPauseMs = 100;
  static constexpr std::uint64_t kLongestPauseMs = 2000;

  // The port was lost at `now_ms`; `worked` when data went over it since it
  // was opened.
  void lost(std::uint64_t now_ms, bool worked) {
    if (worked) {
      streak_ = 0;
      not_before_ms_ = 0;
      return;
    }
    ++streak_;
    const unsigned shift = streak_ - 1 < 5 ? streak_ - 1 : 5;
    not_before_ms_ = now_ms + std::min(kFirstPauseMs << shift, kLongestPauseMs);
  }
  // When the next open may be tried (0: at once).
  std::uint64_t not_before_ms() const { return not_before_ms_; }

 private:
  unsigned streak_ = 0;
  std::uint64_t not_before_ms_ = 0;
};

}  // namespace zqt
