#include "store/crc32.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define HC_STORE_CRC_FOLD 1
#endif

#include <array>

namespace hc::store {

namespace {

// Tables for the few bytes that zlib's call would cost more than: table[0]
// advances the register by one byte, table[k] by one byte followed by k zero
// bytes, so that eight bytes are looked up side by side.
constexpr std::array<std::array<std::uint32_t, 256>, 8> kTables = [] {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::uint32_t n = 0; n < 256; ++n) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
  }
  return t;
}();

constexpr std::size_t kByTableBelow = 16;

std::uint32_t byTable(std::uint32_t crc, const std::uint8_t* p, std::size_t count) noexcept {
  crc = ~crc;
  if (count >= 8) {
    const std::uint32_t lo = crc ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                    std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
          kTables[4][lo >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^
          kTables[0][p[7]];
    p += 8;
    count -= 8;
  }
  for (std::size_t i = 0; i < count; ++i) crc = kTables[0][(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

#if HC_STORE_CRC_FOLD

#define HC_STORE_CRC_TARGET __attribute__((target("pclmul,sse4.1")))

HC_STORE_CRC_TARGET inline __m128i load(const std::uint8_t* at) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x * k folded onto `next`: both 64-bit halves of x times the matching half of k.
HC_STORE_CRC_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i next) noexcept {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The CRC register (not inverted) after `count` (at least 64) bytes, folding
// the message into a 512-bit and then a 128-bit remainder by carry-less
// multiplication with x^k mod P for the reflected polynomial P = 0x104C11DB7,
// and reducing that to 32 bits (Barrett). Zero bytes leave a zero register
// as it is, so the message is led by enough of them to make its length a
// multiple of 16, and the register starts at zero with `crc` added into the
// message's first four bytes.
HC_STORE_CRC_TARGET std::uint32_t foldedCrc(std::uint32_t crc, const std::uint8_t* p,
                                            std::size_t count) noexcept {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);  // x^(4*128+32), x^(4*128-32)
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);  // x^(128+32), x^(128-32)
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);               // x^64
  const __m128i pmu = _mm_set_epi64x(0x01f7011641, 0x01db710641);   // mu, P'
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);

  // Shuffle masks: from kShift + 16 - lead, byte j takes byte j - lead (zero
  // below); from kShift + 32 - lead, byte j takes byte j + 16 - lead (zero
  // from lead up).
  alignas(16) static const std::uint8_t kShift[48] = {
      0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
      0x80, 0x80, 0x80, 0x80, 0,    1,    2,    3,    4,    5,    6,    7,
      8,    9,    10,   11,   12,   13,   14,   15,   0x80, 0x80, 0x80, 0x80,
      0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
  const std::size_t lead = (16 - count % 16) % 16;
  const __m128i start = _mm_cvtsi32_si128(static_cast<int>(crc));
  // The first block: `lead` zero bytes, then the message's first 16 - lead
  // bytes; the register's bytes that fall past it go into the second block.
  __m128i x1 = _mm_shuffle_epi8(_mm_xor_si128(load(p), start), load(kShift + 16 - lead));
  p += 16 - lead;
  __m128i x2 = _mm_xor_si128(load(p), _mm_shuffle_epi8(start, load(kShift + 32 - lead)));
  __m128i x3 = load(p + 16);
  __m128i x4 = load(p + 32);
  p += 48;
  count -= 64 - lead;  // now a multiple of 16
  for (; count >= 64; p += 64, count -= 64) {
    x1 = fold(x1, k1k2, load(p));
    x2 = fold(x2, k1k2, load(p + 16));
    x3 = fold(x3, k1k2, load(p + 32));
    x4 = fold(x4, k1k2, load(p + 48));
  }
  x1 = fold(x1, k3k4, x2);
  x1 = fold(x1, k3k4, x3);
  x1 = fold(x1, k3k4, x4);
  for (; count >= 16; p += 16, count -= 16) x1 = fold(x1, k3k4, load(p));

  // 128 bits to 64.
  __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  t = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), t);
  // 64 bits to 32.
  t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), pmu, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), pmu, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

bool canFold() noexcept {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}

#endif

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) noexcept {
#if HC_STORE_CRC_FOLD
  if (count >= 64 && canFold()) return ~foldedCrc(~crc, bytes, count);
#endif
  if (count < kByTableBelow) return byTable(crc, bytes, count);
  return static_cast<std::uint32_t>(crc32_z(crc, bytes, count));
}

}  // namespace hc::store
