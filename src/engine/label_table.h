// The label lines of a script, in file order, with an index by name.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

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

  std::size_t size() const { return labels_.size(); }
  const Label& operator[](std::size_t i) const { return labels_[i]; }

  // Start of the line after the first label line whose name equals `name`
  // exactly; nullptr when there is none.
  const std::size_t* find(std::string_view name) const;

 private:
  std::vector<Label> labels_;
  std::unordered_map<std::string_view, std::size_t> index_;  // name -> first entry
};

}  // namespace zqt
