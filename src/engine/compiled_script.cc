/*
 * Stores the compiled form of a script and compiles its lines one at a time. reset must come
 * first. line_at turns a script position into a line number, adding the line on first sight with
 * entry 0, and compile later points that entry at real instructions. compile_line receives this
 * object, and the append, add and room methods build up the shared arrays. Those arrays hand out
 * indexes rather than pointers, because growing them moves their contents.
 */
#include "core/compiled_script.h"

#include <algorithm>
#include <cstring>

#include "engine/compiler.h"
#include "engine/decoded_line.h"

namespace zqt {
namespace {

constexpr std::size_t kFirstSlots = 64;
constexpr std::size_t kFirstChunk = 16 * 1024;
constexpr std::size_t kLargestChunk = 1024 * 1024;

// The shift drops the low bits of the product, so the slot mask picks from better mixed ones.
std::size_t hash(std::size_t pos) { return static_cast<std::size_t>(pos * 0x9E3779B97F4A7C15ull >> 20); }

// Rounds up to a multiple of `to`, which must not be 0: 13 with 8 gives 20 / 8 * 8 = 16.
std::size_t align_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

// The image and the labels are borrowed, so both must stay in place until the next reset. Every
// line number, index and chunk pointer handed out before is invalid afterwards.
void CompiledScript::reset(const char* image, std::size_t size, const LabelTable* labels) {
  image_ = image;
  size_ = size;
  labels_ = labels;
  starts_.clear();
  entries_.clear();
  slots_.clear();
  // Instruction 0 stands for "not compiled yet" in the entry table.
  code_.assign(1, Instr{Op::kResolve, 0, 0, 0, 0, 0, 0});
  code_lines_.assign(1, 0);
  texts_.clear();
  general_.clear();
  chunks_.clear();
  chunk_used_ = 0;
  chunk_size_ = 0;
  chunk_bytes_ = 0;
  compiled_ = 0;
}

std::size_t CompiledScript::memory_bytes() const {
  return chunk_bytes_ + starts_.capacity() * sizeof(std::size_t) +
         entries_.capacity() * sizeof(std::uint32_t) + slots_.capacity() * sizeof(std::uint32_t) +
         code_.capacity() * sizeof(Instr) + code_lines_.capacity() * sizeof(std::uint32_t) +
         texts_.capacity() + general_.capacity() * sizeof(const DecodedLine*);
}

// Returns the line number plus one, or 0 when the position is unknown. The slot count is a power
// of two, so the mask wraps the probe, and insert keeps some slots empty, so the loop ends.
std::uint32_t CompiledScript::find(std::size_t pos) const {
  if (slots_.empty()) return 0;
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash(pos) & mask;; i = (i + 1) & mask) {
    std::uint32_t slot = slots_[i];
    if (slot == 0 || starts_[slot - 1] == pos) return slot;
  }
}

// The line must already be in starts_, both for its position and for the count. With 64 slots the
// 48th line gives 49 * 4 = 196 > 192, so the table doubles to 128 and the earlier lines are
// entered again. Those nested calls find enough room and do not grow it further.
void CompiledScript::insert(std::uint32_t line) {
  // At most three slots in four are used.
  if ((starts_.size() + 1) * 4 > slots_.size() * 3) {
    slots_.assign(slots_.empty() ? kFirstSlots : slots_.size() * 2, 0);
    for (std::uint32_t kept = 0; kept < line; ++kept) insert(kept);
  }
  std::size_t mask = slots_.size() - 1;
  std::size_t i = hash(starts_[line]) & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = line + 1;
}

std::size_t CompiledScript::skip_idle_lines(std::size_t pos) const {
  // A last line without an LF moves pos to size_, so line_does_nothing has to answer false there
  // for the loop to end.
  while (line_does_nothing(image_, size_, pos)) {
    const void* lf = std::memchr(image_ + pos, '\n', size_ - pos);
    pos = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - image_) + 1 : size_;
  }
  return pos;
}

std::uint32_t CompiledScript::line_at(std::size_t pos) {
  // Idle lines are skipped before the lookup, so a position in front of them shares one line
  // number with the code that follows.
  pos = skip_idle_lines(std::min(pos, size_));
  if (std::uint32_t slot = find(pos)) return slot - 1;
  auto line = static_cast<std::uint32_t>(starts_.size());
  starts_.push_back(pos);
  entries_.push_back(0);
  insert(line);
  return line;
}

std::uint32_t CompiledScript::append(const Instr& instr, std::uint32_t line) {
  code_.push_back(instr);
  code_lines_.push_back(line);
  return static_cast<std::uint32_t>(code_.size() - 1);
}

// The length is stored in a single byte before the text, so it must not exceed 255.
std::uint32_t CompiledScript::add_text(const char* bytes, std::size_t length) {
  auto at = static_cast<std::uint32_t>(texts_.size());
  texts_.push_back(static_cast<char>(static_cast<unsigned char>(length)));
  for (std::size_t i = 0; i < length; ++i) texts_.push_back(bytes[i]);
  return at;
}

std::uint32_t CompiledScript::add_general(const DecodedLine* line) {
  general_.push_back(line);
  return static_cast<std::uint32_t>(general_.size() - 1);
}

// Offers space without claiming it: until keep is called, the next call may return the same
// address. The caller may then keep no more than it asked for. Adding a chunk never moves earlier
// ones, so pointers into them stay valid.
std::byte* CompiledScript::room(std::size_t bytes) {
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

void CompiledScript::keep(std::size_t bytes) { chunk_used_ += align_up(bytes, alignof(DecodedLine)); }

std::uint32_t CompiledScript::compile(std::uint32_t line) {
  // A line reached by falling through from the line compiled last takes the
  // place of the jump that ended it, so straight code runs with no jump.
  if (code_.size() > 1 && code_.back().op == Op::kJump && code_.back().z == line) {
    // If a line's entry is this very jump, it stays right: the new line's first instruction lands
    // at the same index, where the jump would have led.
    code_.pop_back();
    code_lines_.pop_back();
  }
  auto at = static_cast<std::uint32_t>(code_.size());
  entries_[line] = at;  // before compiling: a line may jump to itself
  compile_line(*this, line);
  ++compiled_;
  return at;
}

// Decodes the line afresh into one buffer reused by each call, so the returned reference holds
// only until the next call.
const DecodedLine& CompiledScript::general_form(std::uint32_t line) {
  CodeSpace space;
  LineDraft draft;
  decode_line(image_, size_, starts_[line], *labels_, draft, space);
  if (!step_form_) step_form_ = std::make_unique_for_overwrite<std::byte[]>(DecodedLine::kMaxBytes);
  (void)DecodedLine::pack(draft, space, step_form_.get());
  return *std::launder(reinterpret_cast<const DecodedLine*>(step_form_.get()));
}

}  // namespace zqt
