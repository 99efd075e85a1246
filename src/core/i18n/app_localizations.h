#pragma once
// The application's text sets: the English set and the Arabic set, one text
// per name each.
//
// Screens read their fixed labels from the set of the current language:
//
//   const auto& t = appLocalizations();
//   addButton->setText(t.text(texts::add));
//
// and re-read them when the language changes (followLanguage in
// locale_notifier.h). Texts that a screen picks by the language code instead
// stay Bilingual values (core/bilingual.h).

#include "core/i18n/app_text.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <stdexcept>

namespace hc {

// Asking for the text set of a language the application does not speak.
class UnsupportedLocaleError : public std::invalid_argument {
 public:
  explicit UnsupportedLocaleError(const QString& languageCode);
};

class AppLocalizations {
 public:
  // "ar" or "en".
  QString languageCode() const;
  bool isArabic() const { return arabic_; }

  // This set's text for a declared name.
  QString text(const AppText& entry) const { return (arabic_ ? entry.ar : entry.en).toString(); }
  QString operator()(const AppText& entry) const { return text(entry); }

  // This set's text for a name given at run time (generic code such as form
  // builders); nullopt for a name no table declares.
  std::optional<QString> textNamed(QStringView name) const;

  static const AppLocalizations& english();
  static const AppLocalizations& arabic();

 private:
  explicit AppLocalizations(bool arabic) : arabic_(arabic) {}
  bool arabic_;
};

// "ar" gives the Arabic set, "en" the English set (codes compared in canonical
// form); any other language throws UnsupportedLocaleError naming it.
const AppLocalizations& lookupAppLocalizations(QStringView languageCode);

// The text set of the current language (LocaleNotifier).
const AppLocalizations& appLocalizations();

// Every area's table, for lookups by name and for the tests that check the
// tables (unique names, both texts present).
std::span<const AppTextTable> appTextTables();

}  // namespace hc
