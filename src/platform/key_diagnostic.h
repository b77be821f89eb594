// `zqt --keys`: shows on standard error what each key decodes to, for
// finding out what a terminal sends.
#pragma once

#include "platform/platform.h"

namespace zqt {

// Prints one line per keystroke until the input ends (or Ctrl-C stops it).
int show_decoded_keys(Keyboard& keyboard);

}  // namespace zqt
