// The compiled lines of a running script: each line is compiled to
// instructions on its first execution and kept; memory grows with the lines
// that run, never with the size of the script. Lines are known by index,
// given in the order the run first meets them; control flow goes from index
// to index through one dense table, with no search at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/instruction.h"
#include "core/pod_array.h"

namespace zqt {

struct DecodedLine;
class LabelTable;

class CompiledScript {
 public:
  // Forgets every compiled line; later lines come from this image.
  void reset(const char* image, std::size_t size, const LabelTable* labels);
  // Traced (or single-stepped) runs compile every line to its general form,
  // whose command tells what it did.
  void set_general_only(bool general_only) { general_only_ = general_only; }
  bool general_only() const { return general_only_; }

  // The index of the first line at or after `pos` that does something
  // (blank, comment, label and other ":" lines do nothing and are passed),
  // given on first ask. Past the end of the image it is the empty line there.
  std::uint32_t line_at(std::size_t pos);
  // Where line `line` starts in the image.
  std::size_t start(std::uint32_t line) const { return starts_[line]; }

  // The first instruction of `line`, compiled on first use.
  std::uint32_t entry(std::uint32_t line) {
    std::uint32_t at = entries_[line];
    if (at == 0) [[unlikely]]
      at = compile(line);
    return at;
  }
  const Instr* code() const { return code_.data(); }
  // The first instruction of `line` if it is compiled, else 0.
  std::uint32_t compiled_entry(std::uint32_t line) const { return entries_[line]; }
  // The line an instruction belongs to.
  std::uint32_t line_of(std::uint32_t pc) const { return code_lines_[pc]; }
  // The decoded parts of a kGeneral instruction's line.
  const DecodedLine& general(std::uint32_t index) const { return *general_[index]; }
  // A literal text: its length byte, then its bytes.
  const char* text(std::uint32_t offset) const { return texts_.data() + offset; }

  // The line's general form, decoded anew for a single step or a line whose
  // instructions met what only its command handles; valid until the next call.
  const DecodedLine& general_form(std::uint32_t line);

  std::size_t compiled_lines() const { return compiled_; }
  // Bytes held for compiled lines and their index.
  std::size_t memory_bytes() const;

  // For the compiler.
  std::uint32_t append(const Instr& instr, std::uint32_t line);
  std::uint32_t code_size() const { return static_cast<std::uint32_t>(code_.size()); }
  Instr& last() { return code_.back(); }
  Instr& code_at(std::uint32_t pc) { return code_[pc]; }
  // Forgets the instructions from `size` on.
  void truncate(std::uint32_t size) {
    code_.resize(size);
    code_lines_.resize(size);
  }
  std::uint32_t add_text(const char* bytes, std::size_t length);
  std::uint32_t add_general(const DecodedLine* line);
  // Room for a packed line of at most `bytes`; keep() then takes what it used.
  std::byte* room(std::size_t bytes);
  void keep(std::size_t bytes);
  const char* image() const { return image_; }
  std::size_t image_size() const { return size_; }
  const LabelTable& labels() const { return *labels_; }

 private:
  std::uint32_t compile(std::uint32_t line);
  std::uint32_t find(std::size_t pos) const;
  void insert(std::uint32_t line);
  std::size_t skip_idle_lines(std::size_t pos) const;

  const char* image_ = nullptr;
  std::size_t size_ = 0;
  const LabelTable* labels_ = nullptr;
  bool general_only_ = false;
  PodArray<std::size_t> starts_;     // by line index
  PodArray<std::uint32_t> entries_;  // by line index: first instruction, 0 before compiled
  PodArray<std::uint32_t> slots_;    // start -> line index + 1, open addressing, a power of two long
  PodArray<Instr> code_;             // instruction 0 resolves jumps to lines not yet compiled
  PodArray<std::uint32_t> code_lines_;
  PodArray<char> texts_;
  PodArray<const DecodedLine*> general_;
  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  std::size_t chunk_used_ = 0;
  std::size_t chunk_size_ = 0;
  std::size_t chunk_bytes_ = 0;
  std::size_t compiled_ = 0;
  std::unique_ptr<std::byte[]> step_form_;
};

}  // namespace zqt
