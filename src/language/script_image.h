// The bytes of a script, read once and never changed while it runs.
#pragma once

#include <cstddef>

#include "platform/large_buffer.h"

namespace zqt {

class ScriptImage {
 public:
  ScriptImage() = default;
  // Room for `size` bytes, not filled: the reader fills it.
  explicit ScriptImage(std::size_t size) : bytes_(allocate_large_buffer(size)), size_(size) {}

  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](std::size_t i) const { return bytes_[i]; }
  const char* begin() const { return bytes_.get(); }
  const char* end() const { return bytes_.get() + size_; }
  // Keeps only the first `size` bytes (a file that ended before its size).
  void shrink(std::size_t size) {
    if (size < size_) size_ = size;
  }

 private:
  LargeBuffer bytes_;
  std::size_t size_ = 0;
};

}  // namespace zqt
