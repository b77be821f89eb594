// The label lines of a script, in file order, with an index by name. It can
// be built while the script is read, a piece at a time, so that each piece
// is scanned while it is still in the cache. Names are read from the image,
// which must outlive the table and never change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/large_buffer.h"

namespace zqt {

// A label name holds at most 29 characters, its leading "." included.
inline constexpr std::size_t kLabelNameMax = 29;

struct Label {
  std::array<char, kLabelNameMax + 1> name{};  // NUL-terminated
  std::size_t start = 0;                       // first byte of the line after the label line
};

class LabelTable {
 public:
  // Scans a script image: every line whose first byte is "." is a label line.
  // A label runs up to the first CR, LF or blank and is cut to 29 characters.
  void build(const char* image, std::size_t size) {
    begin(image);
    finish(size);
  }

  // The same in steps, while `image` is being filled from its start:
  // begin() before any byte is in, add(ready) each time the first `ready`
  // bytes are, finish(size) once all are. Throws std::bad_alloc when there is
  // no memory for the table.
  void begin(const char* image);
  void add(std::size_t ready) { scan(ready, false); }
  void finish(std::size_t size);

  std::size_t size() const { return count_; }
  // A copy of entry `i`; name(i) is its name without a copy.
  Label operator[](std::size_t i) const;
  std::string_view name(std::size_t i) const { return name_of(entries()[i]); }

  // Start of the line after the first label line whose name equals `name`
  // exactly; nullptr when there is none.
  const std::size_t* find(std::string_view name) const;

  // The index of the label line that the line at `start` follows (the
  // labels are in file order); size() when no label line comes right before it.
  std::size_t index_before(std::size_t start) const;

 private:
  struct Entry {
    std::size_t start;   // first byte of the line after the label line
    std::uint32_t back;  // from the label line's first byte to `start`
    std::uint32_t key;   // the name's hash << 5 | its length
  };
  enum class Taken { kYes, kNameCut, kLineOpen };

  Entry* entries() const { return reinterpret_cast<Entry*>(entries_.get()); }
  std::string_view name_of(const Entry& entry) const {
    return {image_ + (entry.start - entry.back), entry.key & 31u};
  }
  void scan(std::size_t ready, bool all_read);
  Taken take(std::size_t line, std::size_t ready, bool all_read);
  void make_room();
  void set_start(Entry& entry, std::size_t line, std::size_t start);
  void build_index();

  const char* image_ = nullptr;
  std::size_t cursor_ = 0;     // the next byte that may be a LF ending the line before a label line
  bool first_line_ = true;     // the first line is still to be looked at
  bool line_open_ = false;     // the last entry's line has no LF yet; the scan looks for it from cursor_
  std::size_t open_line_ = 0;  // where that line starts
  LargeBuffer entries_;        // Entry[]
  LargeBuffer slots_;          // the index: an entry's key << 32 | its number + 1; 0 is empty
  std::size_t count_ = 0;
  std::size_t entry_room_ = 0;  // entries that fit in entries_
  std::size_t mask_ = 0;        // slots - 1
};

}  // namespace zqt
