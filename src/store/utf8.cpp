/*
 * Validates UTF-8 and converts box names between UTF-8 and Latin-1. Validation first tries a
 * whole-text ASCII test, then walks the bytes, decoding each multi-byte sequence and checking the
 * code point it yields; require turns a failed check into a FormatError. The Latin-1 conversions
 * work byte by byte and do not call the validator.
 */
#include "store/utf8.h"

#include "store/errors.h"

#include <cstdint>
#include <cstring>

namespace hc::store::utf8 {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t word(const unsigned char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Whether a text of at least 8 bytes is ASCII only: its words OR-ed, the
// last one overlapping the one before.
bool isAscii(const unsigned char* p, std::size_t n) noexcept {
  // This tail word covers the bytes the loops leave over, which is why n must be at least 8. For n
  // = 13 it reads bytes 5 to 12, and the second loop reads 0 to 7.
  std::uint64_t any = word(p + n - 8);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32)
    any |= word(p + i) | word(p + i + 8) | word(p + i + 16) | word(p + i + 24);
  for (; i + 8 <= n; i += 8) any |= word(p + i);
  return (any & kHighBits) == 0;
}

}  // namespace

bool isValid(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  // Most stored text is ASCII.
  if (text.size() >= 8 && isAscii(p, text.size())) return true;
  while (p < end) {
    if (end - p >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if ((chunk & kHighBits) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    std::uint32_t min;
    std::uint32_t cp;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the rejection along
    // with stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      const unsigned char cc = p[i];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // E0 80 80 decodes to 0, below its min of 0x800, so it is refused as overlong. F4 90 80 80
    // gives 0x110000, past the last code point.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}

void require(std::string_view text, const char* what) {
  if (!isValid(text)) throw FormatError(std::string("Invalid UTF-8 in ") + what + ".");
}

bool toLatin1(std::string_view utf8Text, std::string& out) {
  out.clear();
  out.reserve(utf8Text.size());
  for (std::size_t i = 0; i < utf8Text.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8Text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8Text.size()) {
      const auto next = static_cast<unsigned char>(utf8Text[i + 1]);
      if ((next & 0xC0) != 0x80) return false;
      // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      out.push_back(static_cast<char>(((c & 0x03) << 6) | (next & 0x3F)));
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

std::string fromLatin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace hc::store::utf8
