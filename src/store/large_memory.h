#pragma once
// Memory for large buffers: file images, index blocks, lookup tables.
//
// Allocations of 1 MiB and more are mapped on their own (and given back to
// the system when released); smaller ones use operator new. They stay in
// 4 KiB pages on purpose: marked for transparent huge pages, a fresh 2 MiB
// page costs a handful of faults instead of 512, but only while the kernel
// has free 2 MiB blocks; once the page cache has taken the memory, each such
// fault first waits for the kernel to compact memory (moving pages), and a
// batch write of 100,000 records took anywhere from 45 to 95 ms from one run
// to the next instead of a steady 75 ms (bench/README.md).
// Internal to the store.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace hc::store::large {

inline constexpr std::size_t kPage = std::size_t{4} << 10;
// The largest block an index takes for its nodes at a time.
inline constexpr std::size_t kMaxBlock = std::size_t{2} << 20;
inline constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

void* allocate(std::size_t bytes);
void release(void* p, std::size_t bytes) noexcept;

// A std::allocator that takes large requests from allocate()/release().
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() noexcept = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(large::allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { large::release(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

// An owned, uninitialised byte buffer.
class Bytes {
 public:
  Bytes() noexcept = default;
  explicit Bytes(std::size_t size)
      : data_(static_cast<std::uint8_t*>(allocate(size ? size : 1))), size_(size ? size : 1) {}
  ~Bytes() { reset(); }
  Bytes(Bytes&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  Bytes& operator=(Bytes&& other) noexcept {
    if (this != &other) {
      reset();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;

  std::uint8_t* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  void reset() noexcept {
    if (data_) release(data_, size_);
    data_ = nullptr;
    size_ = 0;
  }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace hc::store::large
