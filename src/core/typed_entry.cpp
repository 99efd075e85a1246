/*
 * Reads typed text as numbers, money or a phone number. Every reader but the blank test first
 * passes the text through latinDigitsEntry and then matches it against an anchored pattern, so the
 * pattern decides what is accepted and the conversion after it sees only well-formed text.
 */
#include "core/typed_entry.h"

#include "core/json.h"

#include <QRegularExpression>

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace entry_texts {
const Bilingual phoneInvalid{u"رقم الهاتف يقبل الأرقام والمسافات وعلامة + واحدة في أوله فقط."_s,
                             u"Phone numbers take digits, blanks and one leading + only."_s};
}  // namespace entry_texts

QString latinDigitsEntry(const QString& text) {
  QString out;
  const QString trimmed = text.trimmed();
  out.reserve(trimmed.size());
  for (const QChar c : trimmed) {
    const char16_t u = c.unicode();
    if (u >= u'\u0660' && u <= u'\u0669') {
      // The distance from the block's zero is added to '0': U+0663 less U+0660 is 3, which gives
      // '3'.
      out.append(QChar(u'0' + (u - u'\u0660')));
    } else if (u >= u'\u06F0' && u <= u'\u06F9') {
      out.append(QChar(u'0' + (u - u'\u06F0')));
    } else if (u == u'\u066B') {
      out.append(u'.');
    } else {
      out.append(c);
    }
  }
  return out;
}

bool isBlankEntry(const QString& text) {
  return text.trimmed().isEmpty();
}

std::optional<qint64> readWholeEntry(const QString& text) {
  // With 15 digits at most the value fits a qint64, so toLongLong cannot overflow.
  static const QRegularExpression whole(u"^[+-]?[0-9]{1,15}$"_s);
  const QString latin = latinDigitsEntry(text);
  if (!whole.match(latin).hasMatch()) return std::nullopt;
  return latin.toLongLong();
}

std::optional<double> readDecimalEntry(const QString& text) {
  static const QRegularExpression decimal(u"^[+-]?([0-9]{1,15}(\\.[0-9]*)?|\\.[0-9]+)$"_s);
  const QString latin = latinDigitsEntry(text);
  if (!decimal.match(latin).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = latin.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<Money> readAmountEntry(const QString& text) {
  static const QRegularExpression amount(u"^[+-]?([0-9][0-9,]*(\\.[0-9]*)?|\\.[0-9]+)$"_s);
  const QString latin = latinDigitsEntry(text);
  if (!amount.match(latin).hasMatch()) return std::nullopt;
  // The text itself is handed on, without passing through a double.
  return Money::parse(toStd(latin));
}

bool isPhoneEntry(const QString& text) {
  // The middle [0-9] demands a digit: "+" alone fails, "+967 77" passes.
  static const QRegularExpression phone(u"^\\+?[0-9 ]*[0-9][0-9 ]*$"_s);
  return phone.match(latinDigitsEntry(text)).hasMatch();
}

}  // namespace hc
