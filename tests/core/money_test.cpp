/*
 * Checks that money is exact decimal arithmetic on whole units of a ten-thousandth. Texts and JSON
 * numbers are parsed into those units, compared and added without binary fractions, and rounded
 * again when written with fixed decimals.
 */
#include "core/money.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

TEST(Money, ParsesTextsExactly) {
  struct Case {
    const char* text;
    std::int64_t units;
  };
  // 17500.01 becomes 175000100 units. A fifth decimal is rounded with halves going away from zero:
  // 0.00005 gives 1, -0.00005 gives -1 and 0.00004 gives 0.
  const Case cases[] = {
      {"0", 0},           {"17500.01", 175000100}, {"-3", -30000},     {" 12.5 ", 125000},
      {"1,500.25", 15002500}, {"0.00005", 1},      {"0.00004", 0},     {"-0.00005", -1},
      {"1e3", 10000000},  {"2.5E-1", 2500},        {"+7", 70000},
  };
  for (const auto& c : cases) {
    auto m = Money::parse(c.text);
    ASSERT_TRUE(m.has_value()) << c.text;
    EXPECT_EQ(m->scaledUnits(), c.units) << c.text;
  }
  for (const char* bad : {"", "abc", "1.2.3", "--1", "1e", ".", "12x"}) {
    EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
  }
}

TEST(Money, ReadsJsonNumbersWithoutBinaryFractions) {
  Json doc = parseJson(R"({"a":17500.01,"b":17500,"c":"17500.01","d":true,"e":0.1})");
  EXPECT_EQ(Money::fromJsonOrZero(doc["a"]).scaledUnits(), 175000100);
  EXPECT_EQ(Money::fromJsonOrZero(doc["b"]).scaledUnits(), 175000000);
  EXPECT_EQ(Money::fromJsonOrZero(doc["c"]).scaledUnits(), 175000100);
  // A boolean is no amount and reads as zero rather than as 1.
  EXPECT_EQ(Money::fromJsonOrZero(doc["d"]).scaledUnits(), 0);
  EXPECT_EQ(Money::fromJsonOrZero(doc["e"]).scaledUnits(), 1000);
}

TEST(Money, CentDifferenceIsNotUnderACent) {
  const Money debit = *Money::parse("17500.01");
  const Money credit = *Money::parse("17500");
  // The difference is exactly one cent and the comparison is strict, so it counts as a difference.
  // Half a cent, below, does not.
  EXPECT_FALSE((debit - credit).abs() < kCent);
  EXPECT_TRUE((*Money::parse("17500.005") - credit).abs() < kCent);
  // The same comparison in doubles would call 0.1 + 0.2 and 0.3 unequal.
  EXPECT_EQ(*Money::parse("0.1") + *Money::parse("0.2"), *Money::parse("0.3"));
}

TEST(Money, FixedTexts) {
  EXPECT_EQ(Money::parse("1500")->toFixed(2), "1500.00");
  EXPECT_EQ(Money::parse("0.125")->toFixed(2), "0.13");
  EXPECT_EQ(Money::parse("-0.125")->toFixed(2), "-0.13");
  EXPECT_EQ(Money::parse("2500.5")->toFixed(0), "2501");
  // An amount that rounds to zero loses its minus sign.
  EXPECT_EQ(Money::parse("-0.001")->toFixed(2), "0.00");
}

}  // namespace
}  // namespace hc
