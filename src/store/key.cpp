#include "store/key.h"

#include "store/format.h"
#include "store/utf8.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace hc::store {

Key::Key(std::string text) : text_(std::move(text)), isText_(true) {
  const std::string& t = text_;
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
  if (text == nullptr) throw std::invalid_argument("A key must not be null.");
  return text;
}

std::string Key::toString() const {
  return isInt() ? std::to_string(asInt()) : asText();
}

int compareUtf16Order(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  if (std::memcmp(a.data(), b.data(), n) == 0) {
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }
  std::size_t i = 0;
  while (a[i] == b[i]) ++i;
  // UTF-8 byte order is code point order. UTF-16 puts the characters from
  // U+10000 up (lead bytes F0-F4, surrogate pairs) before U+E000-U+FFFF (lead
  // bytes EE and EF); every other difference orders the same way.
  auto rank = [](unsigned char c) -> unsigned { return (c == 0xEE || c == 0xEF) ? c + 0x10u : c; };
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
