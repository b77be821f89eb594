// Memory for a large buffer that is filled once (a whole file read into it,
// the label index of a script): not zero-filled first, and backed by huge pages where the
// system has them, so that filling 100 MB takes a few dozen page faults
// rather than tens of thousands.
#pragma once

#include <cstddef>
#include <memory>

namespace zqt {

struct LargeBufferFree {
  void operator()(char* bytes) const;
};
using LargeBuffer = std::unique_ptr<char[], LargeBufferFree>;

// nullptr only for size 0; throws std::bad_alloc when there is no memory.
LargeBuffer allocate_large_buffer(std::size_t size);

// Makes `buffer` hold `size` bytes, its first `used` bytes kept. Throws
// std::bad_alloc when there is no memory (the buffer is then unchanged).
void grow_large_buffer(LargeBuffer& buffer, std::size_t used, std::size_t size);

}  // namespace zqt
