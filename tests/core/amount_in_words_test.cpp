/*
 * Checks the exact Arabic text that amountInArabicWords gives for an amount in Yemeni rials. A
 * table covers the changes of wording from zero to above a million, and a second test covers
 * values that cannot be read as an amount. Fractions are cut off, not rounded: 999.99 reads as
 * 999.
 */
#include "core/amount_in_words.h"

#include <gtest/gtest.h>

#include <limits>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Amounts below 1000, negative ones included, stay in digits. From 1000 to 10999 everything is in
// words, and from 11000 the count of thousands returns to digits while the rest stays in words:
// 12345 gives the digits 12, then 345 in words.
TEST(AmountInArabicWords, WritesThousandsAndTheRestInWords) {
  const struct {
    double amount;
    QString words;
  } cases[] = {
      {0, u"صفر ريال يمني لا غير"_s},
      {0.5, u"صفر ريال يمني لا غير"_s},
      {-0.9, u"صفر ريال يمني لا غير"_s},
      {999, u"999 ريال يمني لا غير"_s},
      {999.99, u"999 ريال يمني لا غير"_s},
      {750, u"750 ريال يمني لا غير"_s},
      {-1500, u"-1500 ريال يمني لا غير"_s},
      {1000, u"فقط ألف ريال يمني لا غير"_s},
      {1011, u"فقط ألف وأحد عشر ريال يمني لا غير"_s},
      {1020, u"فقط ألف وعشرون ريال يمني لا غير"_s},
      {1100, u"فقط ألف ومائة ريال يمني لا غير"_s},
      {1250, u"فقط ألف ومائتان وخمسون ريال يمني لا غير"_s},
      {1500, u"فقط ألف وخمسمائة ريال يمني لا غير"_s},
      {1999.99, u"فقط ألف وتسعمائة وتسعة وتسعون ريال يمني لا غير"_s},
      {2000, u"فقط ألفان ريال يمني لا غير"_s},
      {2012, u"فقط ألفان واثنا عشر ريال يمني لا غير"_s},
      {2250, u"فقط ألفان ومائتان وخمسون ريال يمني لا غير"_s},
      {3015, u"فقط ثلاثة آلاف وخمسة عشر ريال يمني لا غير"_s},
      {4025, u"فقط أربعة آلاف وخمسة وعشرون ريال يمني لا غير"_s},
      {5000, u"فقط خمسة آلاف ريال يمني لا غير"_s},
      {7010, u"فقط سبعة آلاف وعشرة ريال يمني لا غير"_s},
      {9003, u"فقط تسعة آلاف وثلاثة ريال يمني لا غير"_s},
      {10000, u"فقط عشرة آلاف ريال يمني لا غير"_s},
      {10999, u"فقط عشرة آلاف وتسعمائة وتسعة وتسعون ريال يمني لا غير"_s},
      {11000, u"فقط 11 ألفاً ريال يمني لا غير"_s},
      {12345, u"فقط 12 ألفاً وثلاثمائة وخمسة وأربعون ريال يمني لا غير"_s},
      {15000, u"فقط 15 ألفاً ريال يمني لا غير"_s},
      {50000, u"فقط 50 ألفاً ريال يمني لا غير"_s},
      {1250000, u"فقط 1250 ألفاً ريال يمني لا غير"_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(amountInArabicWords(c.amount), c.words) << c.amount;
  }
}

TEST(AmountInArabicWords, ReadsWhatIsNoAmountAsZero) {
  const QString zero = u"صفر ريال يمني لا غير"_s;
  EXPECT_EQ(amountInArabicWords(std::numeric_limits<double>::quiet_NaN()), zero);
  EXPECT_EQ(amountInArabicWords(std::numeric_limits<double>::infinity()), zero);
  // This value is finite but far beyond any standard integer type, so a check for NaN and infinity
  // alone would not catch it.
  EXPECT_EQ(amountInArabicWords(1e300), zero);
}

}  // namespace
}  // namespace hc
