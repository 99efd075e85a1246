/*
 * Turns names, amounts, dates and stored keys into display text for both left-to-right and
 * right-to-left lines. The amount and date formatters wrap their result in Unicode isolate marks
 * so that it does not reorder the text around it. keyLabel() and genderLabel() return bare words
 * without such marks.
 */
#include "core/i18n/display_text.h"

#include "core/bilingual.h"
#include "core/number_format.h"

namespace hc {

using namespace Qt::StringLiterals;

// U+2068 takes the direction from the text's first strong character; U+2069 closes the isolate.
QString isolated(QStringView text) {
  return QChar(0x2068) + text.toString() + QChar(0x2069);
}

QString leftToRightIsolated(QStringView text) {
  return QChar(0x2066) + text.toString() + QChar(0x2069);
}

QString lineText(QStringView text, QStringView languageCode) {
  if (text.isEmpty()) return {};
  // The isolated part does not count when a line's base direction is found, so the mark before it
  // (U+200F right-to-left, U+200E left-to-right) sets that direction.
  return QChar(isArabicCode(languageCode) ? 0x200F : 0x200E) + isolated(text);
}

QString doctorTitleName(QStringView name, QStringView languageCode) {
  const QString title = isArabicCode(languageCode) ? u"د. "_s : u"Dr. "_s;
  return name.trimmed().isEmpty() ? title : title + isolated(name);
}

QString formatAmountText(Money amount) {
  const bool whole = amount.scaledUnits() % Money::kScale == 0;
  const QString figure = formatGrouped(amount.toDouble(), whole ? 0 : 2);
  return leftToRightIsolated(QString(figure + u" YER"_s));
}

QString formatDateText(const QDate& date) {
  if (!date.isValid()) return {};
  return leftToRightIsolated(date.toString(u"yyyy-MM-dd"_s));
}

QString formatDateTimeText(const QDateTime& moment) {
  if (!moment.isValid()) return {};
  return leftToRightIsolated(moment.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s));
}

// Ten characters are tried first as a bare date, which gets no time zone shift. A full timestamp
// is shown in local time, so 22:30 UTC reads 01:30 of the next day at UTC+3. Text that parses as
// neither comes back isolated but untrimmed.
QString formatServerDateText(const QString& serverText) {
  const QString text = serverText.trimmed();
  if (text.size() == 10) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid()) return formatDateText(date);
  }
  const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (moment.isValid()) return formatDateTimeText(moment);
  return isolated(serverText);
}

QString keyLabel(std::span<const KeyLabel> table, QStringView key, QStringView languageCode) {
  const QStringView trimmed = key.trimmed();
  if (trimmed.isEmpty()) return {};
  for (const KeyLabel& entry : table) {
    if (entry.key.compare(trimmed, Qt::CaseInsensitive) == 0) {
      return (isArabicCode(languageCode) ? entry.ar : entry.en).toString();
    }
  }
  if (!trimmed.contains(u'_')) return trimmed.toString();
  // "IN_PROGRESS" becomes "In progress"; a key of underscores alone leaves nothing, hence the
  // check before the first letter is raised.
  QString words = trimmed.toString().toLower().replace(u'_', u' ').trimmed();
  if (!words.isEmpty()) words[0] = words[0].toUpper();
  return words;
}

QString genderLabel(QStringView gender, QStringView languageCode) {
  static constexpr KeyLabel kGenders[] = {
      {u"M", u"ذكر", u"Male"},         {u"male", u"ذكر", u"Male"},
      {u"ذكر", u"ذكر", u"Male"},       {u"F", u"أنثى", u"Female"},
      {u"female", u"أنثى", u"Female"}, {u"أنثى", u"أنثى", u"Female"},
      {u"U", u"غير محدد", u"Unknown"}, {u"unknown", u"غير محدد", u"Unknown"},
      {u"O", u"آخر", u"Other"},        {u"other", u"آخر", u"Other"}};
  return keyLabel(kGenders, gender, languageCode);
}

}  // namespace hc
