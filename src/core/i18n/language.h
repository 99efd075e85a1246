#pragma once
// Language codes and locale-aware formatting.
//
// The interface speaks Arabic ("ar", the default, right to left) and English
// ("en"). Codes are compared in their canonical form: a deprecated code is
// first mapped to its current one ("iw" -> "he"), as the platform's locale
// rules do.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace hc {

// "ar" then "en".
const QStringList& supportedLanguageCodes();

// The current form of a language code; deprecated codes are mapped, anything
// else is returned as it stands.
QString canonicalLanguageCode(QStringView code);

// True for "ar" and "en" (after canonicalisation).
bool isSupportedLanguage(QStringView code);

// The locale used to format dates and numbers for a language: Arabic for "ar",
// English for anything else. Arabic formatting uses Arabic month and day names
// and Arabic-Indic digits.
QLocale localeForLanguage(QStringView code);

// The date in the language's locale. `qtPattern` uses Qt's pattern letters:
// "dddd, d MMMM yyyy" gives "Saturday, 31 January 2026" or
// "السبت، ٣١ يناير ٢٠٢٦".
QString formatDate(const QDate& date, QStringView qtPattern, QStringView languageCode);

// The long date of the greeting headers ("dddd, d MMMM yyyy").
inline constexpr QStringView kLongDatePattern = u"dddd, d MMMM yyyy";

// A number in the language's locale with `decimals` fraction digits, grouped
// ("1,234.50" / "١٬٢٣٤٫٥٠"). For display only: stored and sent numbers use
// core/number_format.h.
QString formatLocalizedNumber(double value, int decimals, QStringView languageCode);

}  // namespace hc
