#pragma once
// The key of a box entry: an integer from 0 to 4294967295 or a text of at most
// 255 UTF-8 bytes. Out-of-range keys are refused when the Key is made, so a
// key that exists can always be written and read back.
//
// Keys order as the box lists them (zorelKeyCompare): integers numerically,
// every integer before every text, texts by their UTF-16 code units.

#include "store/errors.h"

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace hc::store {

class Key {
 public:
  // Throws ZorelError for an integer outside 0..4294967295.
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Key(T value)
      : number_(checkedInt(value)) {}
  // Throws ZorelError for a text over 255 UTF-8 bytes or not valid UTF-8.
  Key(std::string text);
  Key(std::string_view text) : Key(std::string(text)) {}
  // A null pointer is std::invalid_argument.
  Key(const char* text) : Key(checkedText(text)) {}

  bool isInt() const noexcept { return !isText_; }
  bool isText() const noexcept { return isText_; }
  // The integer (0 for a text key) and the text (empty for an integer key).
  std::uint32_t asInt() const noexcept { return number_; }
  const std::string& asText() const noexcept { return text_; }
  // The integer as decimal text, or the text as it is.
  std::string toString() const;

  friend bool operator==(const Key& a, const Key& b) noexcept {
    return a.isText_ == b.isText_ && a.number_ == b.number_ && a.text_ == b.text_;
  }
  friend std::strong_ordering operator<=>(const Key& a, const Key& b);

  // For keys read from a file (already within range and valid).
  static Key fromStored(std::uint32_t value) { return Key(Raw{}, value); }
  static Key fromStored(std::string text) { return Key(Raw{}, std::move(text)); }

 private:
  struct Raw {};
  Key(Raw, std::uint32_t value) : number_(value) {}
  Key(Raw, std::string text) : text_(std::move(text)), isText_(true) {}
  template <std::integral T>
  static std::uint32_t checkedInt(T value) {
    if (!std::in_range<std::uint32_t>(value)) throwOutOfRange(std::to_string(value));
    return static_cast<std::uint32_t>(value);
  }
  [[noreturn]] static void throwOutOfRange(const std::string& value);
  static std::string checkedText(const char* text);

  std::string text_;
  std::uint32_t number_ = 0;
  bool isText_ = false;
};

// -1, 0 or 1.
int zorelKeyCompare(const Key& a, const Key& b) noexcept;
// Text order by UTF-16 code units, on UTF-8 texts.
int compareUtf16Order(std::string_view a, std::string_view b) noexcept;

inline std::strong_ordering operator<=>(const Key& a, const Key& b) {
  return zorelKeyCompare(a, b) <=> 0;
}

// A hash of the bytes of a text key (fast on short keys; not stable across
// builds, never stored).
std::size_t hashText(std::string_view text) noexcept;

struct KeyHash {
  std::size_t operator()(const Key& key) const noexcept {
    return key.isInt() ? std::hash<std::uint32_t>()(key.asInt()) : hashText(key.asText());
  }
};

}  // namespace hc::store
