#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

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

void grow_large_buffer(LargeBuffer& buffer, std::size_t used, std::size_t size) {
  if (size < kHugePage) {
    void* bytes = std::realloc(buffer.get(), size);
    if (bytes == nullptr) throw std::bad_alloc();
    (void)buffer.release();
    buffer.reset(static_cast<char*>(bytes));
    return;
  }
  // Copied into huge pages: growing in place would leave it on small pages,
  // each one a page fault of its own.
  LargeBuffer larger = allocate_large_buffer(size);
  if (used > 0) std::memcpy(larger.get(), buffer.get(), used);
  buffer = std::move(larger);
}

}  // namespace zqt
