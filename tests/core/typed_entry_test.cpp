/*
 * Pins which typed texts the entry readers take and which they refuse, for whole numbers,
 * decimals, money amounts and phone numbers. The three number readers answer with an optional that
 * is empty on refusal, so a bad text cannot pass for zero. The tests check accepted texts first,
 * then loop over refused ones and print the text that failed.
 */
#include "core/typed_entry.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

TEST(TypedEntry, WholeNumbersRefuseWhatIsNotOne) {
  EXPECT_EQ(readWholeEntry(u" 12 "_s), 12);
  EXPECT_EQ(readWholeEntry(u"+3"_s), 3);
  EXPECT_EQ(readWholeEntry(u"-2"_s), -2);
  EXPECT_EQ(readWholeEntry(u"٩٨"_s), 98);  // Arabic-Indic digits
  EXPECT_EQ(readWholeEntry(u"۱۲"_s), 12);  // Eastern Arabic-Indic digits
  // The sixteen nines are well formed and refused for their size, not wrapped or clamped.
  for (const QString& bad :
       {u""_s, u"  "_s, u"two"_s, u"2.0"_s, u"1e3"_s, u"8O"_s, u"--1"_s, u"9999999999999999"_s}) {
    EXPECT_FALSE(readWholeEntry(bad).has_value()) << bad.toStdString();
  }
}

TEST(TypedEntry, DecimalsTakeOnlyThePointAsTheirMark) {
  EXPECT_EQ(readDecimalEntry(u"37.5"_s), 37.5);
  EXPECT_EQ(readDecimalEntry(u"٣٧٫٥"_s), 37.5);
  EXPECT_EQ(readDecimalEntry(u".5"_s), 0.5);
  EXPECT_EQ(readDecimalEntry(u"-4"_s), -4.0);
  // A general parser such as strtod reads nan, inf and 1e3 as numbers, so they are listed here.
  for (const QString& bad : {u""_s, u"37,5"_s, u"1e3"_s, u"nan"_s, u"inf"_s, u"."_s, u"3.7.1"_s}) {
    EXPECT_FALSE(readDecimalEntry(bad).has_value()) << bad.toStdString();
  }
}

TEST(TypedEntry, AmountsAreExactAndRefuseLettersAndExponents) {
  // A unit is a ten-thousandth: 1500.25 * 10000 = 15002500. The comma groups thousands here, while
  // readDecimalEntry refuses it.
  EXPECT_EQ(readAmountEntry(u"1,500.25"_s), Money::fromUnits(15002500));
  EXPECT_EQ(readAmountEntry(u" 0 "_s), Money());
  EXPECT_EQ(readAmountEntry(u"-50"_s), -Money::whole(50));  // callers refuse the sign
  EXPECT_EQ(readAmountEntry(u"٥٠٠٠"_s), Money::whole(5000));
  for (const QString& bad : {u""_s, u"abc"_s, u"1e3"_s, u"12x"_s, u","_s, u"5 000"_s}) {
    EXPECT_FALSE(readAmountEntry(bad).has_value()) << bad.toStdString();
  }
}

TEST(TypedEntry, PhonesTakeDigitsBlanksAndOneLeadingPlus) {
  for (const QString& good : {u"077123456"_s, u"+967 77 123 4567"_s, u" 05 1234 "_s, u"٠٧٧١٢٣"_s}) {
    EXPECT_TRUE(isPhoneEntry(good)) << good.toStdString();
  }
  for (const QString& bad :
       {u""_s, u"+"_s, u"05x1234"_s, u"77+123"_s, u"++967"_s, u"077-123"_s, u"call me"_s}) {
    EXPECT_FALSE(isPhoneEntry(bad)) << bad.toStdString();
  }
}

}  // namespace
}  // namespace hc
