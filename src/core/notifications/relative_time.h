#pragma once
// How long ago a notification arrived, as the cards show it.

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

namespace hc {

// The age `now` - `createdAt`, in the language of `languageCode` ("ar" gives
// Arabic, anything else English). Up to 7 whole days: "<days>d ago" when at
// least one whole day, else "<hours>h ago" when at least one whole hour, else
// "Just now" under one minute (a time in the future included), else
// "<minutes>m ago". Older: `createdAt` as "yyyy-MM-dd HH:mm" in `zone` (the
// machine's time zone unless given). Arabic says the same with its own words
// ("منذ 3 أيام", "الآن").
QString relativeTimeLabel(const QDateTime& createdAt, const QDateTime& now,
                          QStringView languageCode,
                          const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace hc
