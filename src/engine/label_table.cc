#include "engine/label_table.h"

#include <cstring>

namespace zqt {
namespace {

std::size_t hash(std::string_view name) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<std::size_t>(h);
}

// Calls `on_label(line)` for every line that starts with "."; the dots are
// found with memchr, so the scan skips the text between them.
template <typename F>
void each_label_line(const char* image, std::size_t size, F&& on_label) {
  std::size_t p = 0;
  while (p < size) {
    const void* dot = std::memchr(image + p, '.', size - p);
    if (dot == nullptr) return;
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(dot) - image);
    if (at == 0 || image[at - 1] == '\n') on_label(at);
    p = at + 1;
  }
}

std::size_t next_line(const char* image, std::size_t size, std::size_t from) {
  const void* lf = std::memchr(image + from, '\n', size - from);
  return lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - image) + 1 : size;
}

// The name of the label line at `line`: up to the first CR, LF or blank, cut
// to 29 characters. A NUL ends it too: no label text a line names holds one.
std::string_view label_name(const char* image, std::size_t size, std::size_t line) {
  std::size_t limit = size - line < kLabelNameMax ? size : line + kLabelNameMax;
  std::size_t end = line;
  while (end < limit && image[end] != '\r' && image[end] != '\n' && image[end] != ' ' && image[end] != '\0')
    ++end;
  return std::string_view(image + line, end - line);
}

}  // namespace

void LabelTable::build(const char* image, std::size_t size) {
  count_ = 0;
  std::size_t name_bytes = 0;
  each_label_line(image, size, [&](std::size_t line) {
    ++count_;
    name_bytes += label_name(image, size, line).size();
  });
  std::size_t slots = 1;
  while (slots < count_ * 2) slots *= 2;
  mask_ = slots - 1;
  std::size_t entry_bytes = count_ * sizeof(Entry);
  std::size_t slot_bytes = slots * sizeof(std::uint32_t);
  memory_ = std::make_unique_for_overwrite<std::byte[]>(entry_bytes + slot_bytes + name_bytes);
  entries_ = reinterpret_cast<Entry*>(memory_.get());
  slots_ = reinterpret_cast<std::uint32_t*>(memory_.get() + entry_bytes);
  names_ = reinterpret_cast<char*>(memory_.get() + entry_bytes + slot_bytes);
  std::memset(slots_, 0, slot_bytes);

  std::size_t n = 0;
  std::size_t used = 0;
  each_label_line(image, size, [&](std::size_t line) {
    std::string_view name = label_name(image, size, line);
    std::memcpy(names_ + used, name.data(), name.size());
    entries_[n] = Entry{next_line(image, size, line), static_cast<std::uint32_t>(used),
                        static_cast<std::uint32_t>(name.size())};
    used += name.size();
    // The first label of a name wins: a later one with the same name is
    // listed but never found.
    std::size_t i = hash(name) & mask_;
    for (; slots_[i] != 0; i = (i + 1) & mask_) {
      if (name_of(entries_[slots_[i] - 1]) == name) break;
    }
    if (slots_[i] == 0) slots_[i] = static_cast<std::uint32_t>(n + 1);
    ++n;
  });
}

Label LabelTable::operator[](std::size_t i) const {
  Label label;
  std::string_view name = name_of(entries_[i]);
  std::memcpy(label.name.data(), name.data(), name.size());
  label.start = entries_[i].start;
  return label;
}

const std::size_t* LabelTable::find(std::string_view name) const {
  if (count_ == 0) return nullptr;
  for (std::size_t i = hash(name) & mask_; slots_[i] != 0; i = (i + 1) & mask_) {
    const Entry& entry = entries_[slots_[i] - 1];
    if (name_of(entry) == name) return &entry.start;
  }
  return nullptr;
}

}  // namespace zqt
