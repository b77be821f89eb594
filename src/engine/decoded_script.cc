#include "core/decoded_script.h"

#include <cstring>
#include <new>

#include "engine/decoded_line.h"
#include "engine/line_runners.h"

namespace zqt {
namespace {

constexpr std::size_t kFirstSlots = 64;
constexpr std::size_t kFirstChunk = 16 * 1024;
constexpr std::size_t kLargestChunk = 1024 * 1024;

std::size_t hash(std::size_t pos) { return static_cast<std::size_t>(pos * 0x9E3779B97F4A7C15ull >> 20); }

std::size_t align_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

void DecodedScript::reset(const char* image, std::size_t size, const LabelTable* labels) {
  image_ = image;
  size_ = size;
  labels_ = labels;
  slots_.clear();
  used_ = 0;
  decoded_ = 0;
  chunks_.clear();
  chunk_used_ = 0;
  chunk_size_ = 0;
  chunk_bytes_ = 0;
}

std::size_t DecodedScript::memory_bytes() const { return chunk_bytes_ + slots_.capacity() * sizeof(Slot); }

std::size_t DecodedScript::key_of(Slot slot) {
  if ((slot & 1) != 0) return reinterpret_cast<const Alias*>(slot & ~Slot{1})->pos;
  return reinterpret_cast<const DecodedLine*>(slot)->start;
}

DecodedLine* DecodedScript::line_of(Slot slot) {
  if ((slot & 1) != 0) return reinterpret_cast<const Alias*>(slot & ~Slot{1})->line;
  return reinterpret_cast<DecodedLine*>(slot);
}

DecodedLine* DecodedScript::find(std::size_t pos) const {
  if (slots_.empty()) return nullptr;
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash(pos) & mask;; i = (i + 1) & mask) {
    Slot slot = slots_[i];
    if (slot == 0) return nullptr;
    if (key_of(slot) == pos) return line_of(slot);
  }
}

void DecodedScript::insert(Slot slot) {
  if ((used_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, Slot{0});
    used_ = 0;
    for (Slot kept : old) {
      if (kept != 0) insert(kept);
    }
  }
  std::size_t mask = slots_.size() - 1;
  std::size_t i = hash(key_of(slot)) & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = slot;
  ++used_;
}

std::byte* DecodedScript::room(std::size_t bytes) {
  bytes = align_up(bytes, alignof(DecodedLine));
  if (chunks_.empty() || chunk_used_ + bytes > chunk_size_) {
    // Chunks double up to a limit: a short script holds little, a long one
    // allocates rarely.
    std::size_t size = chunk_size_ == 0 ? kFirstChunk : std::min(chunk_size_ * 2, kLargestChunk);
    if (size < bytes) size = bytes;
    chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    chunk_size_ = size;
    chunk_used_ = 0;
    chunk_bytes_ += size;
  }
  return chunks_.back().get() + chunk_used_;
}

void* DecodedScript::allocate(std::size_t bytes) {
  std::byte* at = room(bytes);
  chunk_used_ += align_up(bytes, alignof(DecodedLine));
  return at;
}

// Not inlined into decode(): the room for a second line's programs is taken
// from the stack only when a line may be fused (a short run's stack stays on
// fewer pages).
[[gnu::noinline]] void DecodedScript::fuse_with_following(LineDraft& draft) {
  // Decoded for a look: it is decoded for good when the run gets there.
  CodeSpace after_space;
  LineDraft after;
  decode_line(image_, size_, skip_idle_lines(draft.end), *labels_, after, after_space);
  choose_runner(after, traced_);
  fuse_with_branch(draft, after);
}

DecodedLine* DecodedScript::decode(std::size_t pos) {
  CodeSpace space;
  LineDraft draft;
  decode_line(image_, size_, pos, *labels_, draft, space);
  choose_runner(draft, traced_);
  if (wants_fusing(draft)) fuse_with_following(draft);
  // Packed in place, at the end of the chunk; the chunk then keeps the bytes
  // the line took.
  std::byte* memory = room(DecodedLine::kMaxBytes);
  std::size_t bytes = DecodedLine::pack(draft, space, memory);
  (void)allocate(bytes);
  ++decoded_;
  return std::launder(reinterpret_cast<DecodedLine*>(memory));
}

std::size_t DecodedScript::skip_idle_lines(std::size_t pos) const {
  while (line_does_nothing(image_, size_, pos)) {
    const void* lf = std::memchr(image_ + pos, '\n', size_ - pos);
    pos = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - image_) + 1 : size_;
  }
  return pos;
}

DecodedLine* DecodedScript::at(std::size_t pos) {
  if (DecodedLine* known = find(pos)) return known;
  std::size_t first = skip_idle_lines(pos);
  DecodedLine* line = first == pos ? nullptr : find(first);
  if (line == nullptr) {
    line = decode(first);
    insert(reinterpret_cast<Slot>(line));
  }
  if (first != pos) {
    auto* alias = new (allocate(sizeof(Alias))) Alias{pos, line};
    insert(reinterpret_cast<Slot>(alias) | 1);
  }
  return line;
}

}  // namespace zqt
