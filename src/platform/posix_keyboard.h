// Keystrokes from standard input.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace zqt {

std::unique_ptr<Keyboard> make_stdin_keyboard();

}  // namespace zqt
