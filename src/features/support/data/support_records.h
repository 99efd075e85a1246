#pragma once
// The helpdesk's records: a support ticket and one message of its thread,
// read strictly from the server's maps (and from the kept copies, which hold
// the same maps), and the reply check of the support endpoints.

#include "core/json.h"

#include <QString>

#include <optional>

namespace hc {

namespace support_cache {
// The encrypted cache box of the helpdesk.
inline constexpr QStringView box = u"support_offline_cache";
// The ticket list: the last list read, local rows of tickets made since first.
inline constexpr QStringView tickets = u"my_tickets_cache";
// The key of a ticket's thread: "messages_ticket_<ticket id>".
QString messagesKey(const QString& ticketId);
// The marker a local row carries until the server's list replaces it.
inline constexpr const char* localMarker = "is_local";
}  // namespace support_cache

struct SupportTicket {
  QString id;  // the server's id in text form, or the offline id
  QString subject;
  QString status = QStringLiteral("open");
  QString priority = QStringLiteral("medium");
  QString category = QStringLiteral("general");
  QString createdAt;  // ISO-8601 as sent; local rows carry no zone
  // Made on this device and not yet in a list the server sent: the id is
  // the offline one, which no thread path knows.
  bool pendingSync = false;

  // Any value under "id" (42 gives "42"); a value other than text under the
  // other keys throws FormatError; absent or null keys take the defaults.
  static SupportTicket fromJson(const Json& map);
  bool operator==(const SupportTicket&) const = default;
};

struct TicketMessage {
  long long id = 0;
  QString senderName = QStringLiteral("System");
  QString message;  // "message", or "body" when "message" is absent
  std::optional<QString> screenshot;
  std::optional<QString> attachment;
  std::optional<QString> voiceMemo;
  bool isStaffReply = false;
  QString createdAt;

  // Throws FormatError on a value of another type than the field's ("id"
  // in text form, a number as the text ...); absent or null keys take the
  // defaults.
  static TicketMessage fromJson(const Json& map);
  bool operator==(const TicketMessage&) const = default;
};

// Passes when the reply's "status" is "success"; otherwise throws
// ApiReplyError with the reply's "message" or "API Error occurred.".
void checkSupportReply(const Json& reply);

// A bubble's time: an instant with a zone in local time ("HH:mm"); a text
// without one as written, the five characters after its last "T" (the whole
// text's first five without a "T"; a shorter text whole).
QString supportMessageTime(const QString& createdAt);
// A tile's date: an instant with a zone as the local day (yyyy-MM-dd); else
// the text before its first "T" (the whole text without one).
QString supportTicketDate(const QString& createdAt);

}  // namespace hc
