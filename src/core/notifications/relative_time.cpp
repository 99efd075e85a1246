#include "core/notifications/relative_time.h"

#include "core/bilingual.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Arabic counted nouns: 1 and 2 have their own forms, 3 to 10 take the
// plural, 11 and more the singular.
struct ArabicUnit {
  QStringView one;   // "منذ يوم"
  QStringView two;   // "منذ يومين"
  QStringView few;   // "أيام"
  QStringView many;  // "يوماً"
};

QString arabicAgo(qint64 count, const ArabicUnit& unit) {
  if (count == 1) return unit.one.toString();
  if (count == 2) return unit.two.toString();
  const QStringView noun = count <= 10 ? unit.few : unit.many;
  return u"منذ %1 %2"_s.arg(count).arg(noun);
}

constexpr ArabicUnit kDays{u"منذ يوم", u"منذ يومين", u"أيام", u"يوماً"};
constexpr ArabicUnit kHours{u"منذ ساعة", u"منذ ساعتين", u"ساعات", u"ساعة"};
constexpr ArabicUnit kMinutes{u"منذ دقيقة", u"منذ دقيقتين", u"دقائق", u"دقيقة"};

}  // namespace

QString relativeTimeLabel(const QDateTime& createdAt, const QDateTime& now,
                          QStringView languageCode, const QTimeZone& zone) {
  const bool arabic = isArabicCode(languageCode);
  const qint64 seconds = createdAt.secsTo(now);
  // Whole units, truncated toward zero as a duration's parts are.
  const qint64 days = seconds / 86400;
  const qint64 hours = seconds / 3600;
  const qint64 minutes = seconds / 60;

  if (days > 7) return createdAt.toTimeZone(zone).toString(u"yyyy-MM-dd HH:mm"_s);
  if (days > 0) return arabic ? arabicAgo(days, kDays) : u"%1d ago"_s.arg(days);
  if (hours > 0) return arabic ? arabicAgo(hours, kHours) : u"%1h ago"_s.arg(hours);
  if (minutes < 1) return arabic ? u"الآن"_s : u"Just now"_s;
  return arabic ? arabicAgo(minutes, kMinutes) : u"%1m ago"_s.arg(minutes);
}

}  // namespace hc
