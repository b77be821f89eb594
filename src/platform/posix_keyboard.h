// Keystrokes from standard input.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace zqt {

// A terminal on standard input is switched to raw mode for the keyboard's
// lifetime; its mode is restored when the keyboard goes, and on signals.
// Its waits go through `clock`.
std::unique_ptr<Keyboard> make_stdin_keyboard(Clock& clock);

// The keyboard on any descriptor. `terminal`: the bytes come from a person
// at a terminal, so a lone ESC is told from a sequence by a short wait.
std::unique_ptr<Keyboard> make_fd_keyboard(int fd, bool terminal, Clock& clock);

// How long a terminal may pause inside an escape sequence; a lone ESC is
// followed by nothing within this time.
inline constexpr int kSequenceGapMs = 50;

}  // namespace zqt
