#include "store/large_memory.h"

#include "store/fresh_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>
#include <cstring>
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

void populate(void* p, std::size_t bytes) noexcept {
  if (p != nullptr && bytes >= kMappedFrom) populatePart(p, bytes);
}

void populatePart(void* p, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // Best effort: an older kernel refuses the request, and the pages then come
  // one fault at a time as before.
  if (bytes > 0) madvise(p, roundUp(bytes, kPage), MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)bytes;
#endif
}

void zeroFresh(void* p, std::size_t bytes) noexcept {
#if defined(__linux__)
  if (bytes >= kMappedFrom) return;  // a fresh anonymous mapping reads as zeros
#endif
  std::memset(p, 0, bytes);
}

}  // namespace hc::store::large
