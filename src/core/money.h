#pragma once
// Fixed-point money amounts.
//
// Every comparison of amounts goes through Money, never through doubles, so
// that "a difference under 0.01" is exact: 17500.01 - 17500 is 0.01, which is
// not under 0.01.

#include "core/json.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hc {

class Money {
 public:
  // Ten-thousandths of a currency unit.
  static constexpr std::int64_t kScale = 10000;

  constexpr Money() = default;
  static constexpr Money fromUnits(std::int64_t scaledUnits) { return Money(scaledUnits); }
  static constexpr Money whole(std::int64_t amount) { return Money(amount * kScale); }

  // Parses "1,500.25", "-3", " 12.5 " exactly; digits past the fourth decimal
  // are rounded half away from zero. nullopt when the text is not a number.
  static std::optional<Money> parse(std::string_view text);
  // From a JSON number or numeric text. A JSON real is read from its shortest
  // round-trip text, which is the decimal the server wrote, so no binary
  // fraction creeps in. Unreadable values give nullopt.
  static std::optional<Money> fromJson(const Json& value);
  // As fromJson, 0 when unreadable (the usual reading of amounts).
  static Money fromJsonOrZero(const Json& value) { return fromJson(value).value_or(Money()); }

  constexpr std::int64_t scaledUnits() const { return units_; }
  double toDouble() const { return static_cast<double>(units_) / kScale; }

  // Text with `decimals` digits (0..4), rounded half away from zero: "1500.00".
  std::string toFixed(int decimals = 2) const;

  constexpr Money operator+(Money o) const { return Money(units_ + o.units_); }
  constexpr Money operator-(Money o) const { return Money(units_ - o.units_); }
  constexpr Money operator-() const { return Money(-units_); }
  Money& operator+=(Money o) {
    units_ += o.units_;
    return *this;
  }
  Money& operator-=(Money o) {
    units_ -= o.units_;
    return *this;
  }
  constexpr Money abs() const { return Money(units_ < 0 ? -units_ : units_); }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

// One cent: an entry counts as balanced when |difference| < kCent.
inline constexpr Money kCent = Money::fromUnits(Money::kScale / 100);

}  // namespace hc
