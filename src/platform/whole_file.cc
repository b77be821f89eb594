/*
 * Reads a file into memory under a size bound and words that bound for messages. read_whole_file()
 * opens the path, leaves the reading to read_to_end() and closes the handle again. The caller's
 * buffer is replaced only on success.
 */
#include "platform/whole_file.h"

#include <algorithm>

namespace zqt {

std::string size_text(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 30) && bytes % (std::size_t{1} << 30) == 0)
    return std::to_string(bytes >> 30) + " GiB";
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string read_to_end(Files& files, Files::Handle handle, std::size_t limit, std::vector<char>& bytes) {
  // The size a file claims only decides the first allocation: /proc files
  // claim 0, a file may grow while it is read.
  std::int64_t claimed = files.size(handle);
  // One byte more than claimed lets the read that finds the end go without growing: a claim of 100
  // gives 101 bytes, 100 are filled, and the next read returns 0.
  std::size_t room =
      claimed > 0 ? std::min<std::size_t>(static_cast<std::size_t>(claimed), limit) + 1 : 65536;
  std::vector<char> read(std::min(room, limit + 1));
  std::size_t used = 0;
  for (;;) {
    if (used == read.size()) {
      // A full buffer of limit + 1 bytes proves the file is too long.
      if (read.size() > limit) return "more than " + size_text(limit);
      read.resize(std::min(read.size() * 2, limit + 1));
    }
    std::int64_t got = files.read(handle, read.data() + used, read.size() - used);
    if (got < 0) return files.last_error();
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  read.resize(used);
  bytes = std::move(read);
  return {};
}

std::string read_whole_file(Files& files, const char* path, std::size_t limit, std::vector<char>& bytes) {
  Files::Handle handle = files.open_existing(path);
  if (handle == Files::kNoHandle) return files.last_error();
  std::string why = read_to_end(files, handle, limit, bytes);
  files.close(handle);
  return why;
}

}  // namespace zqt
