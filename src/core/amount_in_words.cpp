/*
 * Turns an amount into Arabic text by cutting it to a whole number and splitting that into
 * thousands and a remainder below a thousand. One helper words each part, and the currency phrase
 * closes every result. Zero and anything below a thousand return early, so the helpers see only
 * the ranges their tables cover.
 */
#include "core/amount_in_words.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Index 0 is empty so that a digit is its own index.
const std::array<QString, 10> kWordsOnes = {u""_s,       u"واحد"_s, u"اثنان"_s, u"ثلاثة"_s,
                                            u"أربعة"_s,  u"خمسة"_s, u"ستة"_s,   u"سبعة"_s,
                                            u"ثمانية"_s, u"تسعة"_s};
const std::array<QString, 10> kWordsTens = {u""_s,       u"عشرة"_s,  u"عشرون"_s, u"ثلاثون"_s,
                                            u"أربعون"_s, u"خمسون"_s, u"ستون"_s,  u"سبعون"_s,
                                            u"ثمانون"_s, u"تسعون"_s};
const std::array<QString, 10> kWordsHundreds = {
    u""_s,        u"مائة"_s,   u"مائتان"_s,  u"ثلاثمائة"_s, u"أربعمائة"_s,
    u"خمسمائة"_s, u"ستمائة"_s, u"سبعمائة"_s, u"ثمانمائة"_s, u"تسعمائة"_s};

const QString kWordsCurrency = u" ريال يمني لا غير"_s;

// Expects t of at least 1, which the caller ensures by coming here only from 1000 up.
QString thousandsWord(std::int64_t t) {
  if (t == 1) return u"ألف"_s;
  if (t == 2) return u"ألفان"_s;
  if (t <= 9) return kWordsOnes[static_cast<std::size_t>(t)] + u" آلاف"_s;
  if (t == 10) return kWordsTens[1] + u" آلاف"_s;
  return QString::number(t) + u" ألفاً"_s;
}

// Each part brings its own leading " و", so the result attaches directly to the thousands, and r =
// 0 adds nothing.
QString remainderWords(int r) {
  QString text;
  const int h = r / 100;
  const int e = r % 100;
  if (h > 0) text += u" و"_s + kWordsHundreds[static_cast<std::size_t>(h)];
  if (e >= 1 && e <= 9) {
    text += u" و"_s + kWordsOnes[static_cast<std::size_t>(e)];
  } else if (e == 10) {
    text += u" وعشرة"_s;
  } else if (e == 11) {
    text += u" وأحد عشر"_s;
  } else if (e == 12) {
    text += u" واثنا عشر"_s;
  } else if (e >= 13 && e <= 19) {
    text += u" و"_s + kWordsOnes[static_cast<std::size_t>(e % 10)] + u" عشر"_s;
  } else if (e >= 20) {
    const int units = e % 10;
    const QString tens = kWordsTens[static_cast<std::size_t>(e / 10)];
    // Units come first: 25 gives " وخمسة وعشرون", while 20 gives just " وعشرون".
    text += units == 0 ? u" و"_s + tens
                       : u" و"_s + kWordsOnes[static_cast<std::size_t>(units)] + u" و"_s + tens;
  }
  return text;
}

}  // namespace

QString amountInArabicWords(double amount) {
  // Whole rials; what cannot be a count of rials (not a number, beyond the
  // range of a 64-bit count) reads as nothing.
  const double whole = std::trunc(amount);
  // The checks come before the cast because converting a double outside the 64-bit range is
  // undefined.
  const std::int64_t n =
      std::isfinite(whole) && std::abs(whole) < 9.0e18 ? static_cast<std::int64_t>(whole) : 0;
  if (n == 0) return u"صفر"_s + kWordsCurrency;
  // Negative amounts end here too: -2500 is printed as digits and never reaches the table lookups.
  if (n < 1000) return QString::number(n) + kWordsCurrency;
  return u"فقط "_s + thousandsWord(n / 1000) + remainderWords(static_cast<int>(n % 1000)) +
         kWordsCurrency;
}

}  // namespace hc
