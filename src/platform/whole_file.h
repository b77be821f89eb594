// Reading a whole input file (a script, a keystroke script, the simulator
// rules) with a bound on its size, whatever the file claims to be.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zqt {

// Reads the file `path` to its end (a pipe or a FIFO too), at most `limit`
// bytes: never more than `limit` + 1 bytes are asked for. Returns an empty
// text, or why it could not be read (the open's reason, "more than N bytes",
// a read's reason); `bytes` holds what was read only on success.
std::string read_whole_file(Files& files, const char* path, std::size_t limit, std::vector<char>& bytes);

// The same on a file opened already, from its read position (the handle
// stays open).
std::string read_to_end(Files& files, Files::Handle handle, std::size_t limit, std::vector<char>& bytes);

// "1 MiB", "64 MiB", "1 GiB": a limit as the messages name it.
std::string size_text(std::size_t bytes);

}  // namespace zqt
