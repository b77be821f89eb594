// Reading the script and the other files a run is given.
#pragma once

#include <vector>

#include "language/label_table.h"
#include "language/script_image.h"
#include "platform/platform.h"

namespace zqt {

// Reads a whole file through the platform (a pipe or a FIFO to its end);
// false when it cannot be opened. A read that fails part way keeps what was
// read and, given a console, is said on standard error.
bool read_whole_file(Files& files, const char* path, std::vector<char>& bytes, Console* console = nullptr);

// The same for a script: a file of known size is read into a buffer that is
// not filled first. Given `labels`, its label table is built as it is read.
bool read_script_image(Files& files, const char* path, ScriptImage& image, Console* console = nullptr,
                       LabelTable* labels = nullptr);

}  // namespace zqt
