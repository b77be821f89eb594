#include "core/script_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/whole_file.h"

namespace zqt {

namespace {

// A script is read in pieces of this size.
constexpr std::size_t kScriptPiece = std::size_t{256} << 10;

// A script of known size, read a piece at a time, so that the labels of each
// piece are found while it is still in the cache.
std::string read_sized_script(Files& files, Files::Handle handle, std::size_t size, ScriptImage& image,
                              LabelTable* labels) {
  image = ScriptImage(size);
  if (labels != nullptr) labels->begin(image.data());
  std::size_t kept = 0;
  while (kept < image.size()) {
    std::size_t piece = std::min(kScriptPiece, image.size() - kept);
    std::int64_t got = files.read_at(handle, image.data() + kept, piece, kept);
    if (got < 0) return files.last_error();
    if (got == 0) break;
    kept += static_cast<std::size_t>(got);
    if (labels != nullptr) labels->add(kept);
    if (static_cast<std::size_t>(got) < piece) break;  // the file ended early
  }
  image.shrink(kept);
  if (labels != nullptr) labels->finish(image.size());
  return {};
}

}  // namespace

std::string read_script_image(Files& files, const char* path, ScriptImage& image, LabelTable* labels) {
  Files::Handle handle = files.open_existing(path);
  if (handle == Files::kNoHandle) return files.last_error();
  std::int64_t size = files.size(handle);
  std::string why;
  if (size > static_cast<std::int64_t>(kScriptLimit)) {
    why = "more than " + size_text(kScriptLimit);
  } else if (size > 0) {
    why = read_sized_script(files, handle, static_cast<std::size_t>(size), image, labels);
  } else {
    // Not sized (a pipe, a FIFO, a /proc file) or empty: read to its end.
    std::vector<char> bytes;
    why = read_to_end(files, handle, kScriptLimit, bytes);
    if (why.empty()) {
      image = ScriptImage(bytes.size());
      if (!bytes.empty()) std::memcpy(image.data(), bytes.data(), bytes.size());
      if (labels != nullptr) labels->build(image.data(), image.size());
    }
  }
  files.close(handle);
  return why;
}

}  // namespace zqt
