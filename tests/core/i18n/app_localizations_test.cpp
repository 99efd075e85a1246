/*
 * Checks the Arabic and English text sets and the language helpers beside them. Texts are reached
 * in three ways that have to agree: through a declared entry, through the call operator, and by
 * name. The table test walks the declared entries themselves, so a text added to those tables is
 * checked without touching this code. The last two tests cover language codes and the forms of
 * dates and numbers.
 */
#include "core/i18n/app_localizations.h"
#include "core/i18n/language.h"
#include "core/i18n/texts/common_texts.h"

#include <gtest/gtest.h>

#include <QSet>

namespace hc {
namespace {

// Addresses are compared, not contents, so the lookup has to hand out the shared set itself and
// not a copy of it.
TEST(AppLocalizations, LookupGivesTheSetOfArabicAndEnglishAndRefusesOtherLanguages) {
  EXPECT_EQ(&lookupAppLocalizations(u"ar"), &AppLocalizations::arabic());
  EXPECT_EQ(&lookupAppLocalizations(u"en"), &AppLocalizations::english());
  EXPECT_EQ(lookupAppLocalizations(u"ar").languageCode(), QStringLiteral("ar"));
  EXPECT_EQ(lookupAppLocalizations(u"en").languageCode(), QStringLiteral("en"));

  // The match is exact: neither upper case "AR" nor the regional "en-US" is reduced to a supported
  // code, and the empty code has no default.
  for (const char16_t* code : {u"de", u"fr", u"", u"AR", u"en-US"}) {
    SCOPED_TRACE(QString::fromUtf16(code).toStdString());
    try {
      lookupAppLocalizations(code);
      // ADD_FAILURE lets the loop go on to the remaining codes, where FAIL would leave the test at
      // the first one.
      ADD_FAILURE() << "no error";
    } catch (const UnsupportedLocaleError& e) {
      EXPECT_NE(std::string(e.what()).find('"' + QString::fromUtf16(code).toStdString() + '"'),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(AppLocalizations, EachSetGivesItsOwnTextForTheGenericNames) {
  struct Case {
    const AppText& entry;
    const char16_t* en;
    const char16_t* ar;
  };
  const Case cases[] = {
      {texts::patient, u"Patient", u"مريض"},
      {texts::fullName, u"Full Name *", u"الاسم الكامل المزدوج *"},
      {texts::category, u"Category", u"تصنيف الدواء الرئيسي"},
      {texts::add, u"Add", u"إضافة"},
  };
  for (const auto& c : cases) {
    const QString name = c.entry.name.toString();
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(AppLocalizations::english().text(c.entry), QString::fromUtf16(c.en));
    EXPECT_EQ(AppLocalizations::arabic()(c.entry), QString::fromUtf16(c.ar));
    EXPECT_EQ(AppLocalizations::english().textNamed(name), QString::fromUtf16(c.en));
    EXPECT_EQ(AppLocalizations::arabic().textNamed(name), QString::fromUtf16(c.ar));
  }
  // An unknown name gives an empty result rather than an error, so a caller has to test it before
  // use.
  EXPECT_FALSE(AppLocalizations::english().textNamed(u"noSuchName"));
}

TEST(AppLocalizations, EveryDeclaredNameIsUniqueAndHasBothTexts) {
  QSet<QString> names;
  int count = 0;
  for (const auto& table : appTextTables()) {
    for (const AppText* entry : table) {
      const QString name = entry->name.toString();
      SCOPED_TRACE(name.toStdString());
      EXPECT_FALSE(name.isEmpty());
      EXPECT_FALSE(entry->en.isEmpty());
      EXPECT_FALSE(entry->ar.isEmpty());
      // Lookup by name needs unique names; with a duplicate, one of the two entries could not be
      // reached by its name.
      EXPECT_FALSE(names.contains(name)) << "declared twice";
      names.insert(name);
      ++count;
    }
  }
  // Guards against tables that come back empty, for which the loops above would pass without
  // checking anything.
  EXPECT_GE(count, 4);
}

TEST(Language, CodesAreComparedInCanonicalForm) {
  // The old ISO codes "iw" and "in" become "he" and "id". Being canonical does not make a language
  // supported, as "he" shows below.
  EXPECT_EQ(canonicalLanguageCode(u"iw"), QStringLiteral("he"));
  EXPECT_EQ(canonicalLanguageCode(u"in"), QStringLiteral("id"));
  EXPECT_EQ(canonicalLanguageCode(u"ar"), QStringLiteral("ar"));
  EXPECT_TRUE(isSupportedLanguage(u"ar"));
  EXPECT_TRUE(isSupportedLanguage(u"en"));
  EXPECT_FALSE(isSupportedLanguage(u"he"));
  EXPECT_FALSE(isSupportedLanguage(u"iw"));
  EXPECT_EQ(supportedLanguageCodes(), (QStringList{QStringLiteral("ar"), QStringLiteral("en")}));
}

TEST(Language, DatesAndNumbersFollowTheLanguage) {
  const QDate date(2026, 1, 31);
  EXPECT_EQ(formatDate(date, kLongDatePattern, u"en"), QStringLiteral("Saturday, 31 January 2026"));
  const QString arabic = formatDate(date, kLongDatePattern, u"ar");
  EXPECT_TRUE(arabic.contains(QStringLiteral("السبت"))) << arabic.toStdString();
  EXPECT_TRUE(arabic.contains(QStringLiteral("يناير"))) << arabic.toStdString();
  EXPECT_TRUE(arabic.contains(QStringLiteral("٢٠٢٦"))) << arabic.toStdString();
  // Any code other than Arabic formats in English.
  EXPECT_EQ(formatDate(date, kLongDatePattern, u"fr"), QStringLiteral("Saturday, 31 January 2026"));

  EXPECT_EQ(formatLocalizedNumber(1234.5, 2, u"en"), QStringLiteral("1,234.50"));
  EXPECT_EQ(formatLocalizedNumber(1234.5, 2, u"ar"), QStringLiteral("١٬٢٣٤٫٥٠"));
}

}  // namespace
}  // namespace hc
