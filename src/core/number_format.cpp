#include "core/number_format.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace hc {

namespace {

// Exact decimal expansion of |value| as integer digits and fraction digits.
// A double's expansion is finite; 1100 fraction digits cover every double.
void exactDigits(double value, std::string& intPart, std::string& fracPart) {
  std::vector<char> buf(1500);
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                           std::chars_format::fixed, 1100);
  std::string all(buf.data(), res.ptr);
  auto dot = all.find('.');
  intPart = all.substr(0, dot);
  fracPart = dot == std::string::npos ? std::string() : all.substr(dot + 1);
}

// Adds one unit to the last digit of a digit string; returns true on carry out.
bool incrementDigits(std::string& digits) {
  for (auto i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

}  // namespace

std::string formatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::string intPart, frac;
  exactDigits(value, intPart, frac);
  const auto d = static_cast<std::size_t>(decimals);
  if (frac.size() < d + 1) frac.append(d + 1 - frac.size(), '0');
  // Half or more of the next unit rounds away from zero; the digit after the
  // kept ones decides, since ties are rounded away too.
  const bool roundUp = frac[d] >= '5';
  std::string kept = intPart + frac.substr(0, d);
  if (roundUp && incrementDigits(kept)) kept.insert(kept.begin(), '1');
  std::string out = kept.substr(0, kept.size() - d);
  if (d > 0) out += "." + kept.substr(kept.size() - d);
  bool isZero = out.find_first_not_of("0.") == std::string::npos;
  if (std::signbit(value) && !isZero) out.insert(out.begin(), '-');
  return out;
}

QString formatFixedQ(double value, int decimals) {
  return QString::fromStdString(formatFixed(value, decimals));
}

QString formatGrouped(double value, int decimals) {
  std::string fixed = formatFixed(value, decimals);
  std::string sign;
  if (!fixed.empty() && fixed.front() == '-') {
    sign = "-";
    fixed.erase(fixed.begin());
  }
  auto dot = fixed.find('.');
  std::string whole = fixed.substr(0, dot);
  std::string rest = dot == std::string::npos ? std::string() : fixed.substr(dot);
  std::string grouped;
  int count = 0;
  for (auto i = whole.size(); i-- > 0;) {
    if (count > 0 && count % 3 == 0) grouped.insert(grouped.begin(), ',');
    grouped.insert(grouped.begin(), whole[i]);
    ++count;
  }
  return QString::fromStdString(sign + grouped + rest);
}

}  // namespace hc
