// The device simulator: a Serial whose far end follows a rule file
// (platform/sim_rules.h) instead of a wire. It lives for the whole run, as a
// device that stays powered: what it sends waits until a receive takes it.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/sim_rules.h"

namespace zqt {

// Replies fall due and waits end by `clock`.
std::unique_ptr<Serial> make_sim_serial(SimScript script, Clock& clock);

}  // namespace zqt
