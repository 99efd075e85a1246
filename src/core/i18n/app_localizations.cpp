/*
 * Looks up the English or Arabic text set for a language code, and finds texts by name through one
 * hash index built over the area tables. The two sets are process-wide constants that differ only
 * in a flag, so callers can keep references to them. The current language is read anew on each
 * appLocalizations() call, so a kept reference does not follow a language change.
 */
#include "core/i18n/app_localizations.h"

#include "core/i18n/language.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/auth_texts.h"
#include "core/i18n/texts/common_texts.h"
#include "core/i18n/texts/partners_texts.h"
#include "core/i18n/texts/sign_in_texts.h"
#include "core/i18n/texts/turnkey_texts.h"

#include <QHash>

namespace hc {

namespace {

// One line per area.
const AppTextTable kTables[] = {
    texts::commonTable,
    texts::authTable,
    texts::signInTable,
    texts::partnersTable,
    texts::turnkeyTable,
};

// Built on the first call and kept. The keys are views taken from the AppText entries, so the
// entries and their names must live as long as the index; for a name declared twice the later
// entry wins.
const QHash<QStringView, const AppText*>& textsByName() {
  static const auto index = [] {
    QHash<QStringView, const AppText*> map;
    for (const auto& table : kTables) {
      for (const AppText* entry : table) map.insert(entry->name, entry);
    }
    return map;
  }();
  return index;
}

}  // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const QString& languageCode)
    : std::invalid_argument(
          QStringLiteral("Unsupported locale \"%1\": the application's texts exist for \"ar\" "
                         "and \"en\" only.")
              .arg(languageCode)
              .toStdString()) {}

QString AppLocalizations::languageCode() const {
  return arabic_ ? QStringLiteral("ar") : QStringLiteral("en");
}

std::optional<QString> AppLocalizations::textNamed(QStringView name) const {
  const auto& index = textsByName();
  const auto it = index.constFind(name);
  if (it == index.constEnd()) return std::nullopt;
  return text(**it);
}

const AppLocalizations& AppLocalizations::english() {
  static const AppLocalizations set(false);
  return set;
}

const AppLocalizations& AppLocalizations::arabic() {
  static const AppLocalizations set(true);
  return set;
}

const AppLocalizations& lookupAppLocalizations(QStringView languageCode) {
  const QString code = canonicalLanguageCode(languageCode);
  if (code == u"ar") return AppLocalizations::arabic();
  if (code == u"en") return AppLocalizations::english();
  // The error names the code as the caller gave it, not its canonical form.
  throw UnsupportedLocaleError(languageCode.toString());
}

const AppLocalizations& appLocalizations() {
  return lookupAppLocalizations(currentLanguageCode());
}

std::span<const AppTextTable> appTextTables() {
  return kTables;
}

}  // namespace hc
