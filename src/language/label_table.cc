#include "language/label_table.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zqt {
namespace {

// A name's hash, from its bytes padded with NULs to 32 (four words).
std::uint32_t hash_words(const std::uint64_t* words, std::size_t length) {
  std::uint64_t h = length * 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < 4; ++i) {
    h = (h ^ words[i]) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  return static_cast<std::uint32_t>(h);
}

std::uint32_t hash(std::string_view name) {
  std::uint64_t words[4] = {};
  std::memcpy(words, name.data(), name.size());
  return hash_words(words, name.size());
}

// A slot's key: the name's hash above its length.
constexpr std::uint32_t key_of(std::uint32_t hash, std::size_t length) {
  return hash << 5 | static_cast<std::uint32_t>(length);
}
static_assert(kLabelNameMax < 32);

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

// Bits set where a byte ends a label name.
inline unsigned name_ends(__m128i bytes) {
  __m128i ends = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
  return static_cast<unsigned>(_mm_movemask_epi8(ends));
}

// 16 bytes from `kKeep + 32 - n` keep the first n bytes of a block and clear the rest.
alignas(64) constexpr std::array<unsigned char, 64> kKeep = [] {
  std::array<unsigned char, 64> keep{};
  for (std::size_t i = 0; i < 32; ++i) keep[i] = 0xff;
  return keep;
}();

inline __m128i load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }
#endif

// Bytes that end a label name: CR, LF, blank, and NUL (no label text a line
// names holds one).
constexpr std::array<bool, 256> kEndsName = [] {
  std::array<bool, 256> ends{};
  for (unsigned char c : {'\r', '\n', ' ', '\0'}) ends[c] = true;
  return ends;
}();

constexpr std::size_t kEntryNumberMax = std::numeric_limits<std::uint32_t>::max() - 1;
// Index slots ahead of the one being filled whose memory is asked for early.
constexpr std::size_t kPrefetchAhead = 16;

}  // namespace

void LabelTable::begin(const char* image) {
  *this = LabelTable{};
  image_ = image;
}

void LabelTable::finish(std::size_t size) {
  scan(size, true);
  build_index();
}

// Past the first line it looks for a LF followed by a dot, 64 bytes at a
// time: ordinary text costs a few instructions per block. Before every byte
// of the image is in, it stops short of the bytes that are not, and of a
// label line whose end it cannot see yet.
void LabelTable::scan(std::size_t ready, bool all_read) {
  const char* image = image_;
  if (line_open_) {
    const void* lf = std::memchr(image + cursor_, '\n', ready - cursor_);
    if (lf != nullptr) {
      cursor_ = static_cast<std::size_t>(static_cast<const char*>(lf) - image);
      set_start(entries()[count_ - 1], open_line_, cursor_ + 1);
      line_open_ = false;
    } else {
      cursor_ = ready;
      if (!all_read) return;
      set_start(entries()[count_ - 1], open_line_, ready);
      line_open_ = false;
      return;
    }
  }
  if (first_line_) {
    if (ready == 0 && !all_read) return;
    if (ready > 0 && image[0] == '.') {
      Taken taken = take(0, ready, all_read);
      if (taken == Taken::kNameCut) return;
      first_line_ = false;
      if (taken == Taken::kLineOpen) {
        cursor_ = ready;
        return;
      }
    }
    first_line_ = false;
  }
  std::size_t p = cursor_;
#if defined(__SSE2__)
  for (; p + 64 < ready; p += 64) {  // the block's last pair reads byte p + 64
    __m128i a = lf_dot_pairs(image + p);
    __m128i b = lf_dot_pairs(image + p + 16);
    __m128i c = lf_dot_pairs(image + p + 32);
    __m128i d = lf_dot_pairs(image + p + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    for (std::uint64_t lfs = mask_of(a, 0) | mask_of(b, 16) | mask_of(c, 32) | mask_of(d, 48); lfs != 0;
         lfs &= lfs - 1) {
      std::size_t line = p + static_cast<std::size_t>(std::countr_zero(lfs)) + 1;
      Taken taken = take(line, ready, all_read);
      if (taken == Taken::kYes) continue;
      // Looked at again once more of the image is in.
      cursor_ = taken == Taken::kNameCut ? line - 1 : ready;
      return;
    }
  }
#endif
  if (all_read) {
    for (; p + 1 < ready; ++p) {
      if (image[p] == '\n' && image[p + 1] == '.') (void)take(p + 1, ready, true);
    }
  }
  cursor_ = p;
}

// Adds the label line at `line`, of which the first `ready` bytes of the
// image are in.
LabelTable::Taken LabelTable::take(std::size_t line, std::size_t ready, bool all_read) {
  const char* image = image_;
  if (count_ == entry_room_) [[unlikely]]
    make_room();
  std::size_t length;
  std::uint32_t h;
#if defined(__SSE2__)
  if (ready - line >= 32) {
    // The name and what ends it lie in the 32 bytes from its start.
    __m128i low = load(image + line);
    __m128i high = load(image + line + 16);
    length = static_cast<std::size_t>(
        std::countr_zero(name_ends(low) | name_ends(high) << 16 | 1u << kLabelNameMax));
    low = _mm_and_si128(low, load(kKeep.data() + 32 - length));
    high = _mm_and_si128(high, load(kKeep.data() + 48 - length));
    std::uint64_t words[4] = {static_cast<std::uint64_t>(_mm_cvtsi128_si64(low)),
                              static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(low, low))),
                              static_cast<std::uint64_t>(_mm_cvtsi128_si64(high)),
                              static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(high, high)))};
    h = hash_words(words, length);
  } else
#endif
  {
    std::size_t limit = ready - line < kLabelNameMax ? ready : line + kLabelNameMax;
    std::size_t end = line;
    while (end < limit && !kEndsName[static_cast<unsigned char>(image[end])]) ++end;
    if (end == ready && !all_read) return Taken::kNameCut;
    length = end - line;
    h = hash(std::string_view(image + line, length));
  }
  Entry& entry = entries()[count_];
  entry = Entry{0, 0, key_of(h, length)};
  ++count_;

  std::size_t end = line + length;
  Taken taken = Taken::kYes;
  if (end < ready && image[end] == '\n') {
    entry.start = end + 1;
  } else if (ready - end >= 2 && image[end] == '\r' && image[end + 1] == '\n') {
    entry.start = end + 2;
  } else {
    const void* lf = std::memchr(image + end, '\n', ready - end);
    if (lf != nullptr) {
      entry.start = static_cast<std::size_t>(static_cast<const char*>(lf) - image) + 1;
    } else if (all_read) {
      entry.start = ready;
    } else {
      taken = Taken::kLineOpen;
      line_open_ = true;
      open_line_ = line;
    }
  }
  if (taken == Taken::kYes) set_start(entry, line, entry.start);
  return taken;
}

void LabelTable::set_start(Entry& entry, std::size_t line, std::size_t start) {
  // The label line's length is kept in 32 bits: a longer one cannot be kept.
  if (start - line > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  entry.start = start;
  entry.back = static_cast<std::uint32_t>(start - line);
}

void LabelTable::make_room() {
  if (count_ >= kEntryNumberMax) throw std::bad_alloc();
  std::size_t room = entry_room_ == 0 ? 1024 : entry_room_ * 2;
  if (room > kEntryNumberMax) room = kEntryNumberMax;
  grow_large_buffer(entries_, count_ * sizeof(Entry), room * sizeof(Entry));
  entry_room_ = room;
}

// The first label of a name wins: a later one with the same name is listed
// but never found.
void LabelTable::build_index() {
  if (count_ == 0) return;
  std::size_t slots = 1;
  while (slots < count_ + count_ / 3 + 1) slots *= 2;
  mask_ = slots - 1;
  slots_ = allocate_large_buffer(slots * sizeof(std::uint64_t));
  auto* slot = reinterpret_cast<std::uint64_t*>(slots_.get());
  std::memset(slot, 0, slots * sizeof(std::uint64_t));
  const Entry* entry = entries();
  for (std::size_t n = 0; n < count_; ++n) {
    // The slots are hit at random: ask for the ones a few labels on early.
    if (n + kPrefetchAhead < count_) __builtin_prefetch(&slot[entry[n + kPrefetchAhead].key >> 5 & mask_], 1);
    std::uint32_t key = entry[n].key;
    std::size_t i = key >> 5 & mask_;
    for (; slot[i] != 0; i = (i + 1) & mask_) {
      if (slot[i] >> 32 == key &&
          name_of(entry[static_cast<std::uint32_t>(slot[i]) - 1]) == name_of(entry[n]))
        break;
    }
    if (slot[i] == 0) slot[i] = std::uint64_t{key} << 32 | (n + 1);
  }
}

Label LabelTable::operator[](std::size_t i) const {
  Label label;
  std::string_view name = name_of(entries()[i]);
  std::memcpy(label.name.data(), name.data(), name.size());
  label.start = entries()[i].start;
  return label;
}

std::size_t LabelTable::index_before(std::size_t start) const {
  const Entry* entry = entries();
  std::size_t low = 0;
  std::size_t count = count_;
  while (count > 0) {
    std::size_t half = count / 2;
    if (entry[low + half].start < start) {
      low += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return low < count_ && entry[low].start == start ? low : count_;
}

const std::size_t* LabelTable::find(std::string_view name) const {
  if (count_ == 0 || name.size() > kLabelNameMax) return nullptr;
  const auto* slot = reinterpret_cast<const std::uint64_t*>(slots_.get());
  std::uint32_t key = key_of(hash(name), name.size());
  for (std::size_t i = key >> 5 & mask_; slot[i] != 0; i = (i + 1) & mask_) {
    const Entry& entry = entries()[static_cast<std::uint32_t>(slot[i]) - 1];
    if (slot[i] >> 32 == key && name_of(entry) == name) return &entry.start;
  }
  return nullptr;
}

}  // namespace zqt
