// The shared display forms: amounts, dates and times from the server, and
// enum keys through a label table.

#include "core/i18n/display_text.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Removes the invisible direction isolates U+2066, U+2068 and U+2069, so that a comparison sees
// just the visible characters. A test that cares about the isolates looks at the raw text instead.
QString withoutMarks(QString text) {
  for (const char16_t mark : {u'\u2066', u'\u2068', u'\u2069'}) text.remove(QChar(mark));
  return text;
}

TEST(DisplayText, AmountsAreGroupedWithDecimalsOnlyForFractions) {
  // Whole amounts show no decimals and others show two, so 1234.5 becomes 1,234.50. 0.005 lies
  // halfway between two cents and rounds up to 0.01.
  const struct {
    Money amount;
    const char* shown;
  } cases[] = {
      {Money::whole(5000), "5,000 YER"},         {Money::whole(0), "0 YER"},
      {*Money::parse("1234.5"), "1,234.50 YER"}, {*Money::parse("-750"), "-750 YER"},
      {*Money::parse("0.005"), "0.01 YER"},
  };
  for (const auto& c : cases) {
    const QString text = formatAmountText(c.amount);
    EXPECT_EQ(withoutMarks(text), QString::fromUtf8(c.shown));
    // Kept whole left to right inside an Arabic line.
    EXPECT_EQ(text.front(), QChar(0x2066));
    EXPECT_EQ(text.back(), QChar(0x2069));
  }
}

TEST(DisplayText, ServerDatesAndInstantsTakeOneForm) {
  const QDateTime utcMorning(QDate(2026, 12, 17), QTime(8, 0), QTimeZone::utc());
  // The expected text is worked out in the zone of the machine, so the test holds wherever it
  // runs. 11:00+03:00 is the same instant as 08:00Z and therefore shares it.
  const QString local = utcMorning.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
  const struct {
    QString server;
    QString shown;
  } cases[] = {
      {u"2026-12-17"_s, u"2026-12-17"_s},
      {u"2026-12-17T08:00:00Z"_s, local},
      {u"2026-12-17T08:00:00.250Z"_s, local},
      {u"2026-12-17T11:00:00+03:00"_s, local},
      {u"2026-12-17T08:00:00"_s, u"2026-12-17 08:00"_s},  // no offset: local time
      {u"next week"_s, u"next week"_s},
      {u"2026-13-40"_s, u"2026-13-40"_s},
  };
  // Texts that are no date, or an impossible one such as month 13, come back unchanged instead of
  // being hidden.
  for (const auto& c : cases) {
    EXPECT_EQ(withoutMarks(formatServerDateText(c.server)), c.shown) << c.server.toStdString();
  }
  EXPECT_TRUE(formatDateText(QDate()).isEmpty());
  EXPECT_TRUE(formatDateTimeText(QDateTime()).isEmpty());
}

TEST(DisplayText, KeysAreShownThroughTheirLabels) {
  static constexpr KeyLabel rooms[] = {{u"in_use", u"قيد الاستخدام", u"In Use"},
                                       {u"available", u"متاحة", u"Available"}};
  // Keys match whatever their case and surrounding spaces.
  EXPECT_EQ(keyLabel(rooms, u"IN_USE", u"ar"), u"قيد الاستخدام"_s);
  EXPECT_EQ(keyLabel(rooms, u" available ", u"en"), u"Available"_s);
  // A key the table lacks is shown as words, never as the key.
  EXPECT_EQ(keyLabel(rooms, u"CODE_BLUE", u"en"), u"Code blue"_s);
  // The fallback words are made from the key, so they stay English even when Arabic is asked for.
  EXPECT_EQ(keyLabel(rooms, u"deep_clean", u"ar"), u"Deep clean"_s);
  EXPECT_EQ(keyLabel(rooms, u"X-Ray", u"ar"), u"X-Ray"_s);
  // A key without any words in it is shown as sent, while a blank one gives an empty text.
  EXPECT_EQ(keyLabel(rooms, u"--", u"ar"), u"--"_s);
  EXPECT_TRUE(keyLabel(rooms, u"  ", u"ar").isEmpty());

  // Short, long and Arabic spellings lead to the same label, which follows the language asked for
  // and not that of the input.
  EXPECT_EQ(genderLabel(u"F", u"ar"), u"أنثى"_s);
  EXPECT_EQ(genderLabel(u"Female", u"ar"), u"أنثى"_s);
  EXPECT_EQ(genderLabel(u"ذكر", u"en"), u"Male"_s);
  EXPECT_EQ(genderLabel(u"m", u"en"), u"Male"_s);
  EXPECT_TRUE(genderLabel(u"", u"ar").isEmpty());
}

}  // namespace
}  // namespace hc
