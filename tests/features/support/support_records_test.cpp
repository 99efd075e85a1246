// The helpdesk's records read the server's maps strictly, fill what is
// missing with the defaults, and show times the same for rows from the
// server (with a zone) and rows made here (without one).

#include "features/support/data/support_records.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Checks that JSON maps become ticket and message records with the right defaults, that wrong
// types throw FormatError, and that the two time helpers cut a timestamp into a clock time and a
// date. Each test stands alone without a fixture, though zoned times depend on the machine's time
// zone.
TEST(SupportRecordsTest, TicketDefaultsAndTextFormOfItsId) {
  const SupportTicket bare = SupportTicket::fromJson(Json{{"id", 42}});
  EXPECT_EQ(bare.id, u"42"_s);
  EXPECT_EQ(bare.subject, QString());
  EXPECT_EQ(bare.status, u"open"_s);
  EXPECT_EQ(bare.priority, u"medium"_s);
  EXPECT_EQ(bare.category, u"general"_s);
  EXPECT_FALSE(bare.pendingSync);
  // A null status counts as missing and gives "open", while a value of the wrong type throws, as
  // the cases below show.
  EXPECT_EQ(SupportTicket::fromJson(Json{{"id", "abc"}, {"status", nullptr}}).status, u"open"_s);

  for (const Json& wrong : {Json{{"id", 1}, {"subject", 5}}, Json{{"id", 1}, {"status", true}},
                            Json{{"id", 1}, {"opened_by_name", 3}}, Json::array()}) {
    SCOPED_TRACE(wrong.dump());
    EXPECT_THROW(SupportTicket::fromJson(wrong), FormatError);
  }
}

// A message id is stricter than a ticket's: the text "3" is refused here, while a ticket takes
// "abc".
TEST(SupportRecordsTest, MessageTakesBodyAndSystemAndRefusesWrongTypes) {
  const TicketMessage fromBody = TicketMessage::fromJson(Json{{"id", 3}, {"body", "hello"}});
  EXPECT_EQ(fromBody.message, u"hello"_s);
  EXPECT_EQ(fromBody.senderName, u"System"_s);
  EXPECT_FALSE(fromBody.isStaffReply);
  EXPECT_FALSE(fromBody.screenshot.has_value());
  // With both keys present "message" wins over "body".
  const TicketMessage both = TicketMessage::fromJson(Json{{"message", "first"},
                                                          {"body", "second"},
                                                          {"is_staff_reply", true},
                                                          {"attachment", "https://x/a.pdf"}});
  EXPECT_EQ(both.message, u"first"_s);
  EXPECT_TRUE(both.isStaffReply);
  EXPECT_EQ(both.attachment, u"https://x/a.pdf"_s);

  for (const Json& wrong : {Json{{"id", "3"}}, Json{{"id", 1.5}}, Json{{"is_staff_reply", "yes"}},
                            Json{{"message", 7}}, Json{{"screenshot", 1}}}) {
    SCOPED_TRACE(wrong.dump());
    EXPECT_THROW(TicketMessage::fromJson(wrong), FormatError);
  }
}

TEST(SupportRecordsTest, TimesOfZonedInstantsAreLocalAndOthersAsWritten) {
  // The expected values are worked out with toLocalTime(), so the test does not depend on the
  // zone: at UTC+3, 23:30 on 1 March becomes 02:30 on 2 March.
  const QDateTime utc(QDate(2026, 3, 1), QTime(23, 30), Qt::UTC);
  const QDateTime local = utc.toLocalTime();
  struct Case {
    QString text, time, date;
  };
  // The cases without a zone fit a plain cut: the time is the first five characters after the T,
  // or of the whole text if there is none, so "2026-03-01" gives "2026-". The date is what stands
  // before the T, so "T9" gives an empty one.
  const Case cases[] = {
      {u"2026-03-01T23:30:00Z"_s, local.toString(u"HH:mm"_s), local.toString(u"yyyy-MM-dd"_s)},
      {u"2026-03-01T09:05:44"_s, u"09:05"_s, u"2026-03-01"_s},
      {u"2026-03-01"_s, u"2026-"_s, u"2026-03-01"_s},
      {u"T9"_s, u"9"_s, QString()},
      {QString(), QString(), QString()},
      {u"yesterday"_s, u"yeste"_s, u"yesterday"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(supportMessageTime(c.text), c.time);
    EXPECT_EQ(supportTicketDate(c.text), c.date);
  }
}

}  // namespace
}  // namespace hc
