// The label lines of a script, in file order, with an index by name. The
// entries, the index and the names take one allocation together, however
// many labels there are.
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
  void build(const char* image, std::size_t size);

  std::size_t size() const { return count_; }
  // A copy of entry `i`; name(i) is its name without a copy.
  Label operator[](std::size_t i) const;
  std::string_view name(std::size_t i) const { return name_of(entries_[i]); }

  // Start of the line after the first label line whose name equals `name`
  // exactly; nullptr when there is none.
  const std::size_t* find(std::string_view name) const;

 private:
  struct Entry {
    std::size_t start;   // first byte of the line after the label line
    std::uint32_t name;  // offset of the name in `names_`
    std::uint32_t length;
  };
  std::string_view name_of(const Entry& entry) const { return {names_ + entry.name, entry.length}; }

  LargeBuffer memory_;  // the entries, the index slots, the names
  char* names_ = nullptr;
  Entry* entries_ = nullptr;
  std::uint32_t* slots_ = nullptr;  // entry number + 1; 0 is an empty slot
  std::size_t count_ = 0;
  std::size_t mask_ = 0;
};

}  // namespace zqt
