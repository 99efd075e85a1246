/*
 * Checks, hashes and orders the keys under which entries are stored. The public text constructors
 * test length and UTF-8 once, so hashing and comparing can work on the raw bytes.
 * zorelKeyCompare() settles any pair that has an integer in it and leaves two texts to
 * compareUtf16Order(), which looks for the first differing byte and decides by that byte alone.
 */
#include "store/key.h"

#include "store/format.h"
#include "store/utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace hc::store {

Key::Key(std::string text) : text_(std::move(text)), isText_(true) {
  const std::string& t = text_;
  // The limit counts bytes, not characters: 128 two-byte characters make 256 bytes and are
  // refused.
  if (t.size() > format::kMaxTextKeyBytes) {
    throw ZorelError("Text keys can hold at most 255 UTF-8 bytes; this one has " +
                     std::to_string(t.size()) + ": \"" + t.substr(0, 40) + "...\".");
  }
  if (!utf8::isValid(t)) throw ZorelError("Text keys must be valid UTF-8.");
}

void Key::throwOutOfRange(const std::string& value) {
  throw ZorelError("Integer keys need to be in the range 0 to 4294967295; got " + value + ".");
}

std::string Key::checkedText(const char* text) {
  // Tested before the conversion, since building a std::string from a null pointer is undefined
  // behaviour.
  if (text == nullptr) throw std::invalid_argument("A key must not be null.");
  return text;
}

std::string Key::toString() const {
  return isInt() ? std::to_string(asInt()) : asText();
}

namespace {

std::uint64_t load64(const unsigned char* p) noexcept {
  std::uint64_t v;
  // Copying instead of casting means p needs no alignment. The word comes in the machine's byte
  // order.
  std::memcpy(&v, p, 8);
  return v;
}

std::uint64_t load32(const unsigned char* p) noexcept {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Both halves of the 128-bit product, folded into 64 bits.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) noexcept {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  const Wide r = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
#else
  // The carry out of the lower partial products is left out, so this branch can give another hash
  // than the 128-bit one for the same text.
  const std::uint64_t lo = a * b;
  return lo ^ ((a >> 32) * (b >> 32) + ((a >> 32) * (b & 0xFFFFFFFF) >> 32) +
               ((a & 0xFFFFFFFF) * (b >> 32) >> 32));
#endif
}

constexpr std::uint64_t kMix1 = 0xA0761D6478BD642Full;
constexpr std::uint64_t kMix2 = 0xE7037ED1A0B428DBull;

}  // namespace

std::size_t hashText(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  std::uint64_t seed = n * kMix2;
  // Whole 16-byte runs, then the last 1 to 16 bytes (read as two words that
  // may overlap).
  while (n > 16) {
    seed = mix(load64(p) ^ kMix1, load64(p + 8) ^ seed);
    p += 16;
    n -= 16;
  }
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (n >= 8) {
    // With 11 bytes left, the words cover bytes 0 to 7 and 3 to 10, so no byte is missed.
    a = load64(p);
    b = load64(p + n - 8);
  } else if (n >= 4) {
    a = load32(p);
    b = load32(p + n - 4);
  } else if (n > 0) {
    // One byte is read three times, two bytes as first, last, last. "a" and "aa" thus give the
    // same word here and differ only through the length mixed in below.
    a = std::uint64_t{p[0]} << 16 | std::uint64_t{p[n / 2]} << 8 | p[n - 1];
  }
  return static_cast<std::size_t>(mix(a ^ kMix1 ^ n, b ^ seed ^ kMix2));
}

int compareUtf16Order(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  // The first differing byte, eight bytes at a time.
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t diff = load64(x + i) ^ load64(y + i);
    if (diff != 0) {
      // The lowest-addressed byte is the low end of a little-endian word: 24 to 31 trailing zero
      // bits mean that byte 3 is the first to differ.
      i += static_cast<std::size_t>(std::endian::native == std::endian::little
                                        ? std::countr_zero(diff)
                                        : std::countl_zero(diff)) /
           8;
      break;
    }
  }
  while (i < n && x[i] == y[i]) ++i;
  if (i == n) return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  // UTF-8 byte order is code point order. UTF-16 puts the characters from
  // U+10000 up (lead bytes F0-F4, surrogate pairs) before U+E000-U+FFFF (lead
  // bytes EE and EF); every other difference orders the same way.
  auto rank = [](unsigned char c) -> unsigned { return (c == 0xEE || c == 0xEF) ? c + 0x10u : c; };
  // EE and EF rank as FE and FF, above F4: U+FFFD (lead EF) therefore sorts after U+1F600 (lead
  // F0).
  return rank(static_cast<unsigned char>(a[i])) < rank(static_cast<unsigned char>(b[i])) ? -1 : 1;
}

int zorelKeyCompare(const Key& a, const Key& b) noexcept {
  if (a.isInt()) {
    if (!b.isInt()) return -1;
    const auto x = a.asInt();
    const auto y = b.asInt();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (b.isInt()) return 1;
  return compareUtf16Order(a.asText(), b.asText());
}

}  // namespace hc::store
