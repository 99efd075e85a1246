// Reading the server's notification maps, their levels and the bell's badge.

#include "core/notifications/app_notification.h"

#include "core/errors.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Feeds small JSON maps to AppNotification::fromJson and checks the fields that come out, then the
// way back through toJson. The later tests take the type that reading yields to its colour and
// icon, and an unread count to the badge's text. The time passed in as now is a constant, so a
// notification that falls back to it can be compared exactly.
const QDateTime kNow(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);

AppNotification read(const char* json) {
  return AppNotification::fromJson(parseJson(json), kNow);
}

TEST(AppNotificationTest, TitleRule) {
  const struct {
    const char* json;
    const char16_t* title;
    const char16_t* message;
  } cases[] = {
      {R"({"title": "Lab", "message": "Result: ready"})", u"Lab", u"Result: ready"},
      {R"({"message": "Lab Result: CBC is ready"})", u"Lab Result", u"CBC is ready"},
      {R"({"title": "", "message": " Referral :  new: from Dr. A "})", u"Referral",
       u"new: from Dr. A"},
      {R"({"title": null, "message": "Ward:  Bed 4: discharged"})", u"Ward", u"Bed 4: discharged"},
      {R"({"title": "", "message": "No separator:here"})", u"Quenor", u"No separator:here"},
      {R"({"message": "plain"})", u"Quenor", u"plain"},
      {R"({})", u"Quenor", u""},
      {R"({"title": 42, "message": 7})", u"42", u"7"},
  };
  // With the title empty, null or absent, the message is split at its first colon followed by a
  // space, and both parts are trimmed: " Referral :  new: from Dr. A " gives "Referral" and "new:
  // from Dr. A". A colon without a space after it does not split, so the default title stands in.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const AppNotification n = read(c.json);
    EXPECT_EQ(n.title, QString::fromUtf16(c.title));
    EXPECT_EQ(n.message, QString::fromUtf16(c.message));
  }
}

TEST(AppNotificationTest, IsReadOnlyForTrueOrTheNumberOne) {
  const struct {
    const char* json;
    bool read;
  } cases[] = {
      {R"({"is_read": true})", true},
      {R"({"is_read": 1})", true},
      {R"({"is_read": 1.0})", true},
      {R"({"is_read": "true"})", false},
      {R"({"is_read": "1"})", false},
      {R"({"is_read": 0})", false},
      {R"({"is_read": false})", false},
      {R"({"is_read": null})", false},
      {R"({})", false},
      {R"({"is_read": 2})", false},
  };
  // The number is compared by value, so 1.0 counts as 1, while 2 does not count as true. Text does
  // not count either, not even "true" or "1".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(read(c.json).isRead, c.read);
  }
}

TEST(AppNotificationTest, IdTypeLinkAndTime) {
  // Both type keys are present, so this shows that notification_type wins over type. The id comes
  // as text and is still read as a number.
  const AppNotification full = read(
      R"({"id": "12", "notification_type": "warning", "type": "danger", "link": "/x",
          "created_at": "2026-01-10T08:30:00.123456Z"})");
  EXPECT_EQ(full.id, 12);
  EXPECT_EQ(full.type, u"WARNING"_s);
  EXPECT_EQ(full.link, std::optional<QString>(u"/x"_s));
  // QDateTime holds milliseconds, so .123456 seconds comes out as 123 ms.
  EXPECT_EQ(full.createdAt, QDateTime(QDate(2026, 1, 10), QTime(8, 30, 0, 123), Qt::UTC));

  EXPECT_EQ(read(R"({"id": 7, "type": "success"})").type, u"SUCCESS"_s);
  // A null notification_type counts as absent and lets type through.
  EXPECT_EQ(read(R"({"notification_type": null, "type": "Critical"})").type, u"CRITICAL"_s);
  EXPECT_EQ(read(R"({})").type, u"INFO"_s);
  EXPECT_EQ(read(R"({"id": 7})").id, 7);
  // An id that is not a whole number becomes 0 and the notification is still read.
  EXPECT_EQ(read(R"({"id": "abc"})").id, 0);
  EXPECT_EQ(read(R"({"id": 7.5})").id, 0);
  EXPECT_EQ(read(R"({})").link, std::nullopt);

  // An offset is kept as the same instant; absent or unreadable times are now.
  EXPECT_EQ(read(R"({"created_at": "2026-01-10T11:30:00+03:00"})").createdAt,
            QDateTime(QDate(2026, 1, 10), QTime(8, 30), Qt::UTC));
  EXPECT_EQ(read(R"({"created_at": "yesterday"})").createdAt, kNow);
  EXPECT_EQ(read(R"({})").createdAt, kNow);

  // Bad single fields fall back to defaults, but a document that is not a map is refused as a
  // whole.
  EXPECT_THROW(AppNotification::fromJson(parseJson("[1]"), kNow), FormatError);
}

TEST(AppNotificationTest, MapFormRoundTrips) {
  const AppNotification n = read(
      R"({"id": 3, "title": "T", "message": "M", "type": "info", "link": null, "is_read": 1,
          "created_at": "2026-01-10T08:30:00Z"})");
  const Json map = n.toJson();
  // Comparing the text also fixes the order of the keys. The type moves to notification_type in
  // upper case, and the 1 of is_read becomes true.
  EXPECT_EQ(dumpCompact(map),
            R"({"id":3,"title":"T","message":"M","notification_type":"INFO","link":null,)"
            R"("is_read":true,"created_at":"2026-01-10T08:30:00.000Z"})");
  EXPECT_EQ(AppNotification::fromJson(map, kNow), n);
}

TEST(AppNotificationTest, LevelsByType) {
  const QColor red(0xD6, 0x3B, 0x3B), amber(0xF4, 0x92, 0x0A), green(0x16, 0xC6, 0x0C),
      blue(0x00, 0x88, 0xFE);
  EXPECT_EQ(notificationLevel(u"DANGER"_s).color, red);
  EXPECT_EQ(notificationLevel(u"CRITICAL"_s).icon, u"emergency"_s);
  // The level is looked up by the type as reading leaves it, already in upper case.
  EXPECT_EQ(notificationLevel(read(R"({"type": "wArNiNg"})").type).color, amber);
  EXPECT_EQ(notificationLevel(u"SUCCESS"_s).color, green);
  EXPECT_EQ(notificationLevel(u"INFO"_s).color, blue);
  // An unknown type gets the info icon.
  EXPECT_EQ(notificationLevel(u"SOMETHING"_s).icon, u"info"_s);
}

TEST(AppNotificationTest, BadgeTextCapsAt99Plus) {
  EXPECT_EQ(unreadBadgeText(1), u"1"_s);
  EXPECT_EQ(unreadBadgeText(99), u"99"_s);
  EXPECT_EQ(unreadBadgeText(100), u"99+"_s);
  EXPECT_EQ(unreadBadgeText(12345), u"99+"_s);
}

}  // namespace
}  // namespace hc
