#pragma once
// One entry of the user's notification list, as the server keeps it.
//
// Built from the server's map with fromJson, which never fails on missing or
// odd members: every field has a reading for absent and unreadable values.
// The level (colour and icon of a card) follows from the type.

#include "core/json.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace hc {

struct AppNotification {
  qint64 id = 0;
  QString title;
  QString message;
  QString type;  // upper-cased; "INFO" when the server gives none
  std::optional<QString> link;
  bool isRead = false;
  QDateTime createdAt;  // UTC

  // Reads the server's map (an object; anything else throws FormatError):
  //  - "id" as text read as a whole number, 0 when absent or not a number;
  //  - "title" and "message" as text ("" when absent); when the title is
  //    empty and the message contains ": ", the message is split there: the
  //    first piece (trimmed) becomes the title and the other pieces, joined
  //    with ": " again and trimmed, the message; an empty title and a message
  //    without ": " give the title "Quenor";
  //  - "notification_type", else "type", else "INFO", upper-cased;
  //  - "link" as text when present;
  //  - "is_read": read when it is true or the number 1 (the text "true" is not);
  //  - "created_at" as an ISO-8601 instant, `now` when absent or unreadable.
  static AppNotification fromJson(const Json& map, const QDateTime& now);

  // {"id", "title", "message", "notification_type", "link", "is_read",
  // "created_at" (ISO-8601 with milliseconds, UTC)}.
  Json toJson() const;

  // The same notification marked read.
  AppNotification asRead() const;

  bool operator==(const AppNotification&) const = default;
};

// The title given to a notification that has neither a title nor a "label: "
// prefix in its message.
inline constexpr char16_t kDefaultNotificationTitle[] = u"Quenor";

// How a card shows a notification's type.
struct NotificationLevel {
  QColor color;
  QString icon;  // Material icon ligature name
};

// "DANGER" and "CRITICAL": #D63B3B, emergency; "WARNING": #F4920A, warning;
// "SUCCESS": #16C60C, check in a circle; anything else: #0088FE, information.
// The type is compared upper-cased.
NotificationLevel notificationLevel(const QString& type);

// The badge text of the bell: the count, or "99+" from 100 on.
QString unreadBadgeText(int unreadCount);

}  // namespace hc
