// The decoded lines of a running script: each line is decoded on its first
// execution and kept; memory grows with the lines that run, never with the
// size of the script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zqt {

struct DecodedLine;
struct LineDraft;
class LabelTable;

class DecodedScript {
 public:
  // Forgets every decoded line; later lines come from this image.
  void reset(const char* image, std::size_t size, const LabelTable* labels);
  // With tracing on, lines decoded from now on run from runners that also
  // tell what they did; off, the runners do no work for a trace.
  void set_traced(bool traced) { traced_ = traced; }

  // The first line at or after `pos` that does something (blank, comment,
  // label and other ":" lines do nothing and are passed), decoded on first
  // use. Past the end of the image it is the empty line there.
  DecodedLine* at(std::size_t pos);

  std::size_t decoded_lines() const { return decoded_; }
  // Bytes held for decoded lines and their index.
  std::size_t memory_bytes() const;

 private:
  // A slot of the index holds a decoded line, keyed by its own start, or
  // (low bit set) an Alias: a line that does nothing, keyed by its start and
  // standing for the decoded line after it. Empty slots are 0.
  struct Alias {
    std::size_t pos;
    DecodedLine* line;
  };
  using Slot = std::uintptr_t;

  static std::size_t key_of(Slot slot);
  static DecodedLine* line_of(Slot slot);
  DecodedLine* find(std::size_t pos) const;
  void insert(Slot slot);
  DecodedLine* decode(std::size_t pos);
  // The first line at or after `pos` that does something.
  std::size_t skip_idle_lines(std::size_t pos) const;
  // The line the run reaches after `draft`, decoded for a look, fused with
  // it when it can be.
  void fuse_with_following(LineDraft& draft);
  // Room for `bytes` at the end of the current chunk (a new chunk when it
  // lacks it), which an allocate() of at most as many bytes then takes.
  std::byte* room(std::size_t bytes);
  void* allocate(std::size_t bytes);

  const char* image_ = nullptr;
  std::size_t size_ = 0;
  const LabelTable* labels_ = nullptr;
  bool traced_ = false;
  std::vector<Slot> slots_;  // open addressing, a power of two long
  std::size_t used_ = 0;
  std::size_t decoded_ = 0;
  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  std::size_t chunk_used_ = 0;
  std::size_t chunk_size_ = 0;
  std::size_t chunk_bytes_ = 0;
};

}  // namespace zqt
