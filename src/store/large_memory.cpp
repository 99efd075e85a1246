#include "store/large_memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>
#include <new>

namespace hc::store::large {

namespace {

constexpr std::size_t roundUp(std::size_t n, std::size_t to) {
  return (n + to - 1) / to * to;
}

}  // namespace

void* allocate(std::size_t bytes) {
#if defined(__linux__)
  if (bytes >= kMappedFrom) {
    // In 4 KiB pages: no huge pages (see large_memory.h).
    void* p = mmap(nullptr, roundUp(bytes, kPage), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
#endif
  return ::operator new(bytes);
}

void release(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
#if defined(__linux__)
  if (bytes >= kMappedFrom) {
    munmap(p, roundUp(bytes, kPage));
    return;
  }
#endif
  ::operator delete(p);
}

}  // namespace hc::store::large
