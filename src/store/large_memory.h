#pragma once
// Memory for large buffers: batch buffers, file images, index blocks.
//
// Allocations of 1 MiB and more are mapped on their own, rounded up to whole
// 2 MiB pages, 2 MiB aligned, and marked for transparent huge pages (Linux).
// On the machines this runs on, touching a fresh 4 KiB page costs more than
// filling it, so a 12 MB batch buffer faulted in 4 KiB pages spends most of its
// time in the kernel; in huge pages it takes a handful of faults. Smaller
// allocations use operator new.
// Internal to the store.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace hc::store::large {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;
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
