#include "core/bilingual.h"

#include <QRegularExpression>

namespace hc {

namespace {

// A marker is "EN:" or "AR:" with no Latin letter just before it; a part runs
// lazily up to the other marker or the very end of the text (\z: a final line
// break belongs to the part).
const QRegularExpression& bilingualPart(bool english) {
  static const QRegularExpression en(
      QStringLiteral(R"((?<![A-Za-z])EN:\s*([\s\S]*?)(?=(?<![A-Za-z])AR:|\z))"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression ar(
      QStringLiteral(R"((?<![A-Za-z])AR:\s*([\s\S]*?)(?=(?<![A-Za-z])EN:|\z))"),
      QRegularExpression::CaseInsensitiveOption);
  return english ? en : ar;
}

QString bilingualPartOf(const QString& text, bool english) {
  const QRegularExpressionMatch match = bilingualPart(english).match(text);
  return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

}  // namespace

QString splitBilingualText(const QString& text, QStringView languageCode) {
  if (text.isEmpty()) return {};
  const QString english = bilingualPartOf(text, true);
  const QString arabic = bilingualPartOf(text, false);
  if (english.isEmpty() && arabic.isEmpty()) return text;
  if (isArabicCode(languageCode) && !arabic.isEmpty()) return arabic;
  return english.isEmpty() ? arabic : english;
}

}  // namespace hc
