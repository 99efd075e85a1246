#pragma once
// CRC-32 as in zlib and IEEE 802.3 (reflected polynomial 0xEDB88320), the
// checksum of every frame. Continues from `crc` exactly as zlib's
// crc32(crc, bytes, n) does, so crc32(0, ...) is the plain CRC-32.
//
// On x86-64 processors with carry-less multiplication, a run of 64 bytes or
// more is folded whole, 16 and 64 bytes at a time (several times faster than
// zlib's tables on the short frames of a batch); shorter runs go through a
// table or zlib.
// Internal to the store.

#include <cstddef>
#include <cstdint>

namespace hc::store {

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) noexcept;

}  // namespace hc::store
