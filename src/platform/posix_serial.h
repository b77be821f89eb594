// The serial port on a POSIX terminal device.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace zqt {

std::unique_ptr<Serial> make_posix_serial();

}  // namespace zqt
