#pragma once
// An amount of Yemeni rials written out in Arabic words, as receipts and
// deposit slips print it under the figures ("the sum of ... only").
//
//   amountInArabicWords(1250)  // "فقط ألف ومائتان وخمسون ريال يمني لا غير"
//
// Only the whole part counts (cut toward zero). Amounts below a thousand,
// negative ones included, keep their digits ("750 ريال يمني لا غير"); zero is
// "صفر ريال يمني لا غير". From a thousand on, the thousands are written as a
// word up to ten ("ألف", "ألفان", "خمسة آلاف", "عشرة آلاف") and in digits
// above ("15 ألفاً", no word for millions: 1,250,000 is "1250 ألفاً"), the
// rest below a thousand as words joined by "و", units before tens. The text
// is Arabic in both interface languages.

#include <QString>

namespace hc {

QString amountInArabicWords(double amount);

}  // namespace hc
