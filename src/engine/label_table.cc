#include "engine/label_table.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zqt {
namespace {

// FNV-1a, one byte at a time.
constexpr std::uint64_t kHashStart = 1469598103934665603ull;
constexpr std::uint64_t mix(std::uint64_t h, unsigned char c) { return (h ^ c) * 1099511628211ull; }

std::size_t hash(std::string_view name) {
  std::uint64_t h = kHashStart;
  for (char c : name) h = mix(h, static_cast<unsigned char>(c));
  return static_cast<std::size_t>(h);
}

#if defined(__SSE2__)
// 0xff where a LF at `at + i` is followed by a dot.
inline __m128i lf_dot_pairs(const char* at) {
  __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
  return _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(after, _mm_set1_epi8('.')));
}

inline std::uint64_t mask_of(__m128i pairs, int shift) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(pairs))) << shift;
}
#endif

// Calls `on_label(line)` for every line that starts with "." (the first
// line, or one after a LF), in file order. Past the first byte it looks for
// a LF followed by a dot, 64 bytes at a time: ordinary text costs a few
// instructions per block.
template <typename F>
void each_label_line(const char* image, std::size_t size, F&& on_label) {
  if (size > 0 && image[0] == '.') on_label(0);
  std::size_t p = 0;  // the next LF that may end a line before a label
#if defined(__SSE2__)
  for (; size - p > 64; p += 64) {  // the block's last pair reads byte p + 64
    __m128i a = lf_dot_pairs(image + p);
    __m128i b = lf_dot_pairs(image + p + 16);
    __m128i c = lf_dot_pairs(image + p + 32);
    __m128i d = lf_dot_pairs(image + p + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    for (std::uint64_t lfs = mask_of(a, 0) | mask_of(b, 16) | mask_of(c, 32) | mask_of(d, 48); lfs != 0;
         lfs &= lfs - 1)
      on_label(p + static_cast<std::size_t>(std::countr_zero(lfs)) + 1);
  }
#endif
  for (; p + 1 < size; ++p) {
    if (image[p] == '\n' && image[p + 1] == '.') on_label(p + 1);
  }
}

// Bytes that end a label name: CR, LF, blank, and NUL (no label text a line
// names holds one).
constexpr std::array<bool, 256> kEndsName = [] {
  std::array<bool, 256> ends{};
  for (unsigned char c : {'\r', '\n', ' ', '\0'}) ends[c] = true;
  return ends;
}();

struct LabelLine {
  std::string_view name;  // up to the first byte that ends a name, cut to 29 characters
  std::size_t hash;       // hash(name)
  std::size_t next;       // first byte of the line after it
};

LabelLine read_label_line(const char* image, std::size_t size, std::size_t line) {
  std::size_t limit = size - line < kLabelNameMax ? size : line + kLabelNameMax;
  std::size_t end = line;
  std::uint64_t h = kHashStart;
  for (; end < limit && !kEndsName[static_cast<unsigned char>(image[end])]; ++end)
    h = mix(h, static_cast<unsigned char>(image[end]));
  std::size_t next;
  if (end < size && image[end] == '\n') {
    next = end + 1;
  } else if (size - end >= 2 && image[end] == '\r' && image[end + 1] == '\n') {
    next = end + 2;
  } else {
    const void* lf = std::memchr(image + end, '\n', size - end);
    next = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - image) + 1 : size;
  }
  return LabelLine{std::string_view(image + line, end - line), static_cast<std::size_t>(h), next};
}

}  // namespace

void LabelTable::build(const char* image, std::size_t size) {
  count_ = 0;
  each_label_line(image, size, [&](std::size_t) { ++count_; });
  std::size_t slots = 1;
  while (slots < count_ * 2) slots *= 2;
  mask_ = slots - 1;
  std::size_t entry_bytes = count_ * sizeof(Entry);
  std::size_t slot_bytes = slots * sizeof(std::uint32_t);
  // Room for names of the longest length: the part they leave unused is
  // never touched, so it takes no memory.
  memory_ = allocate_large_buffer(entry_bytes + slot_bytes + count_ * kLabelNameMax);
  entries_ = reinterpret_cast<Entry*>(memory_.get());
  slots_ = reinterpret_cast<std::uint32_t*>(memory_.get() + entry_bytes);
  names_ = memory_.get() + entry_bytes + slot_bytes;
  std::memset(slots_, 0, slot_bytes);

  std::size_t n = 0;
  std::size_t used = 0;
  each_label_line(image, size, [&](std::size_t line) {
    LabelLine label = read_label_line(image, size, line);
    std::string_view name = label.name;
    std::memcpy(names_ + used, name.data(), name.size());
    entries_[n] =
        Entry{label.next, static_cast<std::uint32_t>(used), static_cast<std::uint32_t>(name.size())};
    used += name.size();
    // The first label of a name wins: a later one with the same name is
    // listed but never found.
    std::size_t i = label.hash & mask_;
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
