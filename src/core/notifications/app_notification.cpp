/*
 * Converts notifications from and to JSON and picks how they are shown. Reading is lenient: only a
 * value that is not a map throws, while an unusable id, flag or date gets a fallback.
 */
#include "core/notifications/app_notification.h"

#include "core/errors.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// An id that does not parse as a whole number becomes 0.
qint64 idFrom(const Json& map) {
  bool ok = false;
  const qint64 id = textOr(map, "id").toLongLong(&ok);
  return ok ? id : 0;
}

// Only true and the number 1 (or 1.0) count as set; 2 and the texts "true" and "1" do not.
bool readFlagStrictly(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() == 1.0;
  return false;
}

std::optional<QDateTime> parseInstant(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!parsed.isValid()) parsed = QDateTime::fromString(text, Qt::ISODate);
  if (!parsed.isValid()) return std::nullopt;
  return parsed.toUTC();
}

}  // namespace

AppNotification AppNotification::fromJson(const Json& map, const QDateTime& now) {
  if (!map.is_object()) throw FormatError("a notification is not a map");
  AppNotification n;
  n.id = idFrom(map);
  n.title = textOr(map, "title");
  n.message = textOr(map, "message");

  if (n.title.isEmpty()) {
    static const QString separator = u": "_s;
    if (n.message.contains(separator)) {
      // Only the first piece becomes the title: "Lab: Result: ready" gives "Lab" and "Result:
      // ready".
      QStringList pieces = n.message.split(separator);
      n.title = pieces.takeFirst().trimmed();
      n.message = pieces.join(separator).trimmed();
    } else {
      n.title = QString::fromUtf16(kDefaultNotificationTitle);
    }
  }

  // "notification_type" wins over "type", and INFO stands in when neither gives a text.
  n.type = textOr(map, "notification_type", textOr(map, "type", u"INFO"_s)).toUpper();
  n.link = optionalText(map, "link");
  n.isRead = has(map, "is_read") && readFlagStrictly(map["is_read"]);
  // A missing or unreadable date becomes `now`, so createdAt is set in either case.
  n.createdAt = parseInstant(textOr(map, "created_at")).value_or(now.toUTC());
  return n;
}

// Uses the keys fromJson prefers and writes the time in UTC with milliseconds, a form parseInstant
// reads.
Json AppNotification::toJson() const {
  return Json{{"id", id},
              {"title", toStd(title)},
              {"message", toStd(message)},
              {"notification_type", toStd(type)},
              {"link", link ? Json(toStd(*link)) : Json(nullptr)},
              {"is_read", isRead},
              {"created_at", toStd(createdAt.toUTC().toString(Qt::ISODateWithMs))}};
}

AppNotification AppNotification::asRead() const {
  AppNotification copy = *this;
  copy.isRead = true;
  return copy;
}

NotificationLevel notificationLevel(const QString& type) {
  // Upper-cased here too, so callers may pass a type in any case; unknown types fall through to
  // info.
  const QString upper = type.toUpper();
  if (upper == u"DANGER" || upper == u"CRITICAL") return {QColor(0xD6, 0x3B, 0x3B), u"emergency"_s};
  if (upper == u"WARNING") return {QColor(0xF4, 0x92, 0x0A), u"warning_amber"_s};
  if (upper == u"SUCCESS") return {QColor(0x16, 0xC6, 0x0C), u"check_circle"_s};
  return {QColor(0x00, 0x88, 0xFE), u"info"_s};
}

// 99 is shown as "99", 100 as "99+".
QString unreadBadgeText(int unreadCount) {
  return unreadCount >= 100 ? u"99+"_s : QString::number(unreadCount);
}

}  // namespace hc
