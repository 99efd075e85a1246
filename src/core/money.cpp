/*
 * Converts between text, JSON values and money held as an int64 count of ten-thousandths. Parsing
 * collects the digits in a string, shifts the decimal point by editing that string, and only then
 * builds the integer, so no double enters the arithmetic. JSON integers are scaled directly, while
 * finite JSON reals become text and take the same path as strings. Formatting rounds back to the
 * wanted decimals with integer division.
 */
#include "core/money.h"

#include <cmath>
#include <limits>

namespace hc {

std::optional<Money> Money::parse(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Exponent forms ("1e+21") are read through their mantissa and exponent.
  int exponent = 0;
  if (auto e = text.find_first_of("eE"); e != std::string_view::npos) {
    std::string_view exp = text.substr(e + 1);
    text = text.substr(0, e);
    bool expNeg = false;
    if (!exp.empty() && (exp.front() == '-' || exp.front() == '+')) {
      expNeg = exp.front() == '-';
      exp.remove_prefix(1);
    }
    // At most three exponent digits are taken, leading zeros included, which also bounds the
    // number of zeros appended below.
    if (exp.empty() || exp.size() > 3) return std::nullopt;
    for (char c : exp) {
      if (c < '0' || c > '9') return std::nullopt;
      exponent = exponent * 10 + (c - '0');
    }
    if (expNeg) exponent = -exponent;
  }
  std::string digits;
  int fractionDigits = 0;
  bool seenDot = false, seenDigit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      seenDigit = true;
      if (seenDot) ++fractionDigits;
    } else if (c == '.' && !seenDot) {
      seenDot = true;
    } else if (c == ',' && !seenDot) {
      continue;  // grouping
    } else {
      return std::nullopt;
    }
  }
  if (!seenDigit) return std::nullopt;
  // value = digits * 10^(exponent - fractionDigits); we want value * 10^4.
  int shift = exponent - fractionDigits + 4;
  // For "12.5" the digits are "125" with one fraction digit, so shift is 0 - 1 + 4 = 3 and the
  // string becomes "125000".
  if (shift >= 0) {
    digits.append(static_cast<std::size_t>(shift), '0');
    shift = 0;
  }
  std::size_t keep = digits.size() > static_cast<std::size_t>(-shift)
                         ? digits.size() - static_cast<std::size_t>(-shift)
                         : 0;
  bool roundUp = false;
  if (keep < digits.size()) roundUp = digits[keep] >= '5';
  std::string kept = digits.substr(0, keep);
  // Strip leading zeros, check range.
  auto first = kept.find_first_not_of('0');
  kept = first == std::string::npos ? std::string() : kept.substr(first);
  // Eighteen digits stay below 10^18, so neither the loop nor the final increment can overflow an
  // int64. Leading zeros are already gone and do not count.
  if (kept.size() > 18) return std::nullopt;
  std::int64_t units = 0;
  for (char c : kept) units = units * 10 + (c - '0');
  if (roundUp) ++units;
  return Money(negative ? -units : units);
}

std::optional<Money> Money::fromJson(const Json& value) {
  if (value.is_number_integer()) {
    auto v = value.get<long long>();
    if (v > std::numeric_limits<std::int64_t>::max() / kScale ||
        v < std::numeric_limits<std::int64_t>::min() / kScale)
      return std::nullopt;
    return Money(v * kScale);
  }
  if (value.is_number_unsigned()) {
    auto v = value.get<unsigned long long>();
    if (v > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max() / kScale))
      return std::nullopt;
    return Money(static_cast<std::int64_t>(v) * kScale);
  }
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return parse(realText(d));
  }
  if (value.is_string()) return parse(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::string Money::toFixed(int decimals) const {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  std::int64_t div = 1;
  for (int i = decimals; i < 4; ++i) div *= 10;
  std::int64_t a = units_ < 0 ? -units_ : units_;
  std::int64_t q = a / div;
  // For 1.25 at one decimal, a is 12500 and div is 1000: q is 12, the remainder 500 doubled
  // reaches 1000, and q becomes 13, giving "1.3".
  if (a % div * 2 >= div) ++q;  // half away from zero
  std::int64_t pow = 1;
  for (int i = 0; i < decimals; ++i) pow *= 10;
  std::string out = std::to_string(q / pow);
  if (decimals > 0) {
    std::string frac = std::to_string(q % pow);
    out += "." + std::string(static_cast<std::size_t>(decimals) - frac.size(), '0') + frac;
  }
  // The sign follows the rounded value, so -0.004 at two decimals gives "0.00" without a minus.
  if (units_ < 0 && q != 0) out.insert(out.begin(), '-');
  return out;
}

}  // namespace hc
