/*
 * Pins the exact strings that formatFixed and formatGrouped return, covering rounding, the sign of
 * zero and the placing of commas.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

TEST(FormatFixed, TiesAwayFromZeroOnTheExactValue) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 0.125 is exact in binary and so a true tie, giving 0.13, while 1.005 is stored slightly below
  // its decimal form and gives 1.00. A negative that rounds to zero loses its sign.
  const Case cases[] = {
      {0.125, 2, "0.13"},   {2500.5, 0, "2501"},      {-2500.5, 0, "-2501"},
      {1.005, 2, "1.00"},   {0.0, 2, "0.00"},         {-0.001, 2, "0.00"},
      {9.995, 2, "9.99"},   {99.5, 0, "100"},         {1234.5678, 3, "1234.568"},
      {7, 0, "7"},          {0.5, 0, "1"},            {-0.5, 0, "-1"},
      {1e15 + 0.5, 0, "1000000000000001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
  }
}

TEST(FormatGrouped, ThousandsSeparators) {
  EXPECT_EQ(formatGrouped(0), QStringLiteral("0"));
  EXPECT_EQ(formatGrouped(999), QStringLiteral("999"));
  EXPECT_EQ(formatGrouped(1000), QStringLiteral("1,000"));
  // Rounding comes before grouping, and without a second argument no decimals are kept.
  EXPECT_EQ(formatGrouped(1234567.5), QStringLiteral("1,234,568"));
  EXPECT_EQ(formatGrouped(-1234567), QStringLiteral("-1,234,567"));
  EXPECT_EQ(formatGrouped(17500.005, 2), QStringLiteral("17,500.01"));
}

}  // namespace
}  // namespace hc
