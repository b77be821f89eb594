#include "engine/label_table.h"

namespace zqt {
namespace {

// Calls `on_label(label_start, label_end, next_line)` for every label line.
template <typename F>
void walk_labels(const char* image, std::size_t size, F&& on_label) {
  std::size_t p = 0;
  while (p < size) {
    bool is_label = image[p] == '.';
    std::size_t label_begin = p;
    std::size_t label_end = p;
    if (is_label) {
      while (label_end < size && image[label_end] != '\r' && image[label_end] != '\n' &&
             image[label_end] != ' ')
        ++label_end;
    }
    while (p < size && image[p] != '\n') ++p;
    if (p < size) ++p;
    if (is_label) on_label(label_begin, label_end, p);
  }
}

}  // namespace

void LabelTable::build(const char* image, std::size_t size) {
  labels_.clear();
  index_.clear();
  std::size_t count = 0;
  walk_labels(image, size, [&](std::size_t, std::size_t, std::size_t) { ++count; });
  labels_.reserve(count);
  walk_labels(image, size, [&](std::size_t begin, std::size_t end, std::size_t next) {
    Label label;
    std::size_t n = end - begin;
    if (n > kLabelNameMax) n = kLabelNameMax;
    for (std::size_t i = 0; i < n; ++i) label.name[i] = image[begin + i];
    label.start = next;
    labels_.push_back(label);
  });
  index_.reserve(labels_.size());
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    index_.try_emplace(std::string_view(labels_[i].name.data()), i);  // first one wins
  }
}

const std::size_t* LabelTable::find(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &labels_[it->second].start;
}

}  // namespace zqt
