// What running a decoded line does, one runner per kind of line.
#pragma once

#include "engine/decoded_line.h"

namespace zqt {

DecodedLine::Run runner_for(LineKind kind);

}  // namespace zqt
