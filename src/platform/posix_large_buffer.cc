#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "platform/large_buffer.h"

namespace zqt {
namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

}  // namespace

void LargeBufferFree::operator()(char* bytes) const { std::free(bytes); }

LargeBuffer allocate_large_buffer(std::size_t size) {
  if (size == 0) return nullptr;
  if (size < kHugePage) {
    void* small = std::malloc(size);
    if (small == nullptr) throw std::bad_alloc();
    return LargeBuffer(static_cast<char*>(small));
  }
  std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* bytes = std::aligned_alloc(kHugePage, rounded);
  if (bytes == nullptr) throw std::bad_alloc();
  // Only advice: without huge pages the buffer works the same.
  (void)::madvise(bytes, rounded, MADV_HUGEPAGE);
  return LargeBuffer(static_cast<char*>(bytes));
}

}  // namespace zqt
