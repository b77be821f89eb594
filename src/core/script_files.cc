#include "core/script_files.h"

#include <algorithm>
#include <cstring>

#include "core/console_out.h"

namespace zqt {

namespace {

// A file that cannot be sized (a pipe, a FIFO) is read to its end, up to this.
constexpr std::size_t kUnsizedFileMax = std::size_t{256} << 20;
// A script is read in pieces of this size.
constexpr std::size_t kScriptPiece = std::size_t{256} << 10;

// Reads on to the end of the file; false when it fails or is too long.
bool read_to_end(Files& files, Files::Handle handle, std::vector<char>& bytes) {
  std::size_t used = 0;
  bytes.resize(65536);
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() >= kUnsizedFileMax) return false;
      bytes.resize(bytes.size() * 2);
    }
    std::int64_t got = files.read(handle, bytes.data() + used, bytes.size() - used);
    if (got < 0) return false;
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return true;
}

}  // namespace

bool read_whole_file(Files& files, const char* path, std::vector<char>& bytes, Console* console) {
  Files::Handle handle = files.open_existing(path);
  if (handle == Files::kNoHandle) return false;
  std::int64_t size = files.size(handle);
  bool complete = true;
  if (size > 0) {
    bytes.assign(static_cast<std::size_t>(size), '\0');
    // A short read leaves the rest of the image NUL.
    std::int64_t got = files.read_at(handle, bytes.data(), bytes.size(), 0);
    if (got < 0) complete = false;
  } else {
    complete = read_to_end(files, handle, bytes);
  }
  if (!complete && console != nullptr) {
    console->notice(format("%s: not read whole: %s", path, files.last_error()).c_str());
  }
  files.close(handle);
  return true;
}

bool read_script_image(Files& files, const char* path, ScriptImage& image, Console* console,
                       LabelTable* labels) {
  Files::Handle handle = files.open_existing(path);
  if (handle == Files::kNoHandle) return false;
  std::int64_t size = files.size(handle);
  if (size <= 0) {
    // Not sized (a pipe, a FIFO) or empty: read to its end like any file.
    files.close(handle);
    std::vector<char> bytes;
    if (!read_whole_file(files, path, bytes, console)) return false;
    image = ScriptImage(bytes.size());
    if (!bytes.empty()) std::memcpy(image.data(), bytes.data(), bytes.size());
    if (labels != nullptr) labels->build(image.data(), image.size());
    return true;
  }
  image = ScriptImage(static_cast<std::size_t>(size));
  if (labels != nullptr) labels->begin(image.data());
  // Read a piece at a time, so that the labels of each piece are found
  // while it is still in the cache.
  std::size_t kept = 0;
  bool failed = false;
  while (kept < image.size()) {
    std::size_t piece = std::min(kScriptPiece, image.size() - kept);
    std::int64_t got = files.read_at(handle, image.data() + kept, piece, kept);
    if (got < 0) failed = true;
    if (got <= 0) break;
    kept += static_cast<std::size_t>(got);
    if (labels != nullptr) labels->add(kept);
    if (static_cast<std::size_t>(got) < piece) break;  // the file ended early
  }
  // A short read leaves the rest of the image NUL.
  std::memset(image.data() + kept, 0, image.size() - kept);
  if (labels != nullptr) labels->finish(image.size());
  if (failed && console != nullptr) {
    console->notice(format("%s: not read whole: %s", path, files.last_error()).c_str());
  }
  files.close(handle);
  return true;
}

}  // namespace zqt
