// Reading the script and the other files a run is given.
#pragma once

#include <cstddef>
#include <string>

#include "language/label_table.h"
#include "language/script_image.h"
#include "platform/platform.h"

namespace zqt {

// The most bytes a script and a keystroke script may hold.
inline constexpr std::size_t kScriptLimit = std::size_t{1} << 30;
inline constexpr std::size_t kKeystrokeScriptLimit = std::size_t{64} << 20;

// Reads a script (a pipe or a FIFO to its end), at most kScriptLimit bytes:
// a file of known size is read into a buffer that is not filled first.
// Given `labels`, its label table is built as it is read. Returns an empty
// text, or why it could not be read whole (then nothing of it may run).
std::string read_script_image(Files& files, const char* path, ScriptImage& image,
                              LabelTable* labels = nullptr);

}  // namespace zqt
