// The cards' "time ago" texts, measured on a fake clock.

#include "core/notifications/relative_time.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace std::chrono_literals;

// Holds a creation time fixed and moves the fake clock to each age in the table, comparing the
// English and the Arabic label. Ages are rounded down to whole minutes, hours or days: 59 minutes
// 59 seconds is still "59m ago". From eight days on, the label is the creation date itself.
TEST(RelativeTimeTest, AgesInBothLanguages) {
  test::FakeClock clock;
  const QDateTime created = clock.now();
  const struct {
    std::chrono::seconds age;
    const char16_t* en;
    const char16_t* ar;
  } cases[] = {
      {0s, u"Just now", u"الآن"},
      {59s, u"Just now", u"الآن"},
      {60s, u"1m ago", u"منذ دقيقة"},
      {2min, u"2m ago", u"منذ دقيقتين"},
      {5min, u"5m ago", u"منذ 5 دقائق"},
      {59min + 59s, u"59m ago", u"منذ 59 دقيقة"},
      {1h, u"1h ago", u"منذ ساعة"},
      {23h + 59min, u"23h ago", u"منذ 23 ساعة"},
      {24h, u"1d ago", u"منذ يوم"},
      {48h, u"2d ago", u"منذ يومين"},
      {7 * 24h + 23h, u"7d ago", u"منذ 7 أيام"},
      {8 * 24h, u"2026-01-15 09:00", u"2026-01-15 09:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.en).toStdString());
    clock.setNow(created.addSecs(c.age.count()));
    EXPECT_EQ(relativeTimeLabel(created, clock.now(), u"en", QTimeZone::utc()),
              QString::fromUtf16(c.en));
    EXPECT_EQ(relativeTimeLabel(created, clock.now(), u"ar", QTimeZone::utc()),
              QString::fromUtf16(c.ar));
  }
}

TEST(RelativeTimeTest, FutureTimesAreJustNowAndOldDatesUseTheZone) {
  const QDateTime now(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
  // An hour ahead of now gives a negative age, which must not show as one.
  EXPECT_EQ(relativeTimeLabel(now.addSecs(3600), now, u"en", QTimeZone::utc()), u"Just now");
  // 30 days before 15 January is 16 December, and 09:00 UTC is 12:00 in a zone three hours ahead.
  EXPECT_EQ(relativeTimeLabel(now.addDays(-30), now, u"en", QTimeZone(3 * 3600)),
            u"2025-12-16 12:00");
}

}  // namespace
}  // namespace hc
