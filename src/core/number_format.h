#pragma once
// Fixed-decimal and grouped number texts.
//
// Rounding is done on the exact binary value of the double with ties away from
// zero, so 0.125 (exactly representable) gives "0.13" and 2500.5 gives "2501",
// while 1.005 (stored as 1.00499999...) gives "1.00".

#include <QString>

#include <string>

namespace hc {

// `value` with exactly `decimals` digits after the point (decimals >= 0).
std::string formatFixed(double value, int decimals);
QString formatFixedQ(double value, int decimals);

// "#,##0": whole number with "," between groups of three; "#,##0.00" when
// decimals > 0. Negative values keep their sign in front.
QString formatGrouped(double value, int decimals = 0);

}  // namespace hc
