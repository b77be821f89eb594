// The device simulator: a Serial whose far end follows a rule file
// (platform/sim_rules.h) instead of a wire. It lives for the whole run, as a
// device that stays powered: what it sends waits until a receive takes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.h"
#include "platform/sim_rules.h"

namespace zqt {

// Milliseconds on a clock that only goes forward.
using MonotonicMs = std::function<std::int64_t()>;

// `now` defaults to the system's monotonic clock.
std::unique_ptr<Serial> make_sim_serial(SimScript script, MonotonicMs now = {});

}  // namespace zqt
