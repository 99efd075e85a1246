/*
 * Maps language codes to their canonical form and picks from it the Qt locale that formats dates
 * and numbers. The support check and the locale choice both go through the canonical mapping, and
 * the two format functions go through the locale choice. An unknown code is no error here: it
 * formats as US English.
 */
#include "core/i18n/language.h"

#include <array>
#include <utility>

namespace hc {

const QStringList& supportedLanguageCodes() {
  static const QStringList codes{QStringLiteral("ar"), QStringLiteral("en")};
  return codes;
}

QString canonicalLanguageCode(QStringView code) {
  // The deprecated two-letter codes that the locale rules still map.
  static constexpr std::array<std::pair<QStringView, QStringView>, 6> kDeprecated{{
      {u"in", u"id"},
      {u"iw", u"he"},
      {u"ji", u"yi"},
      {u"jw", u"jv"},
      {u"mo", u"ro"},
      {u"sh", u"sr"},
  }};
  // Matching is exact: "iw" gives "he", while "IW" comes back unchanged.
  for (const auto& [old, current] : kDeprecated) {
    if (code == old) return current.toString();
  }
  return code.toString();
}

bool isSupportedLanguage(QStringView code) {
  return supportedLanguageCodes().contains(canonicalLanguageCode(code));
}

QLocale localeForLanguage(QStringView code) {
  return canonicalLanguageCode(code) == u"ar" ? QLocale(QLocale::Arabic)
                                              : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString formatDate(const QDate& date, QStringView qtPattern, QStringView languageCode) {
  return localeForLanguage(languageCode).toString(date, qtPattern);
}

QString formatLocalizedNumber(double value, int decimals, QStringView languageCode) {
  return localeForLanguage(languageCode).toString(value, 'f', decimals);
}

}  // namespace hc
