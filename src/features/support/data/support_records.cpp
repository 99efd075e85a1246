/*
 * Turns the server's or the cache's support JSON into ticket and message records and formats their
 * timestamps for display. Both fromJson functions first insist on a map, then read the fields
 * through shared helpers that accept a missing value but throw FormatError on a wrong type.
 * Timestamps stay as raw text in the records. The two formatters parse them on demand, converting
 * to local time when a zone is given and cutting the text otherwise.
 */
#include "features/support/data/support_records.h"

#include "core/errors.h"
#include "core/network/api_response.h"

#include <QDateTime>

namespace hc {

using namespace Qt::StringLiterals;

QString support_cache::messagesKey(const QString& ticketId) {
  return u"messages_ticket_"_s + ticketId;
}

namespace {

// The text under `key`; `fallback` when absent or null; FormatError for any
// other type.
QString supportText(const Json& map, const char* key, const QString& fallback) {
  const Json& value = member(map, key);
  if (value.is_null()) return fallback;
  if (!value.is_string())
    throw FormatError(std::string("The support record's \"") + key + "\" is not a text.");
  return fromStd(value.get<std::string>());
}

// Keeps "nothing there" apart from an empty text: null gives nullopt, "" gives an empty string.
std::optional<QString> supportOptionalText(const Json& map, const char* key) {
  const Json& value = member(map, key);
  if (value.is_null()) return std::nullopt;
  return supportText(map, key, {});
}

void requireSupportMap(const Json& map) {
  if (!map.is_object()) throw FormatError("A support record is not a map.");
}

// An instant that names its zone ("Z" or an offset); nullopt for a text
// without one or one that does not parse.
std::optional<QDateTime> supportZonedInstant(const QString& text) {
  const qsizetype t = text.indexOf(u'T');
  if (t < 0) return std::nullopt;
  // The zone is looked for after the "T" only, because the hyphens of the date would otherwise
  // pass for a negative offset.
  const QString time = text.mid(t + 1);
  const bool zoned = time.endsWith(u'Z') || time.contains(u'+') || time.contains(u'-');
  if (!zoned) return std::nullopt;
  const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!instant.isValid()) return std::nullopt;
  // Local time can change the day as well: "2024-05-01T22:30:00Z" on a machine at UTC+3 shows as
  // 01:30 on 2024-05-02.
  return instant.toLocalTime();
}

}  // namespace

SupportTicket SupportTicket::fromJson(const Json& map) {
  requireSupportMap(map);
  SupportTicket ticket;
  const Json& id = member(map, "id");
  ticket.id = id.is_null() ? QString() : textFormQ(id);
  ticket.subject = supportText(map, "subject", {});
  ticket.status = supportText(map, "status", u"open"_s);
  ticket.priority = supportText(map, "priority", u"medium"_s);
  ticket.category = supportText(map, "category", u"general"_s);
  ticket.createdAt = supportText(map, "created_at", {});
  supportText(map, "opened_by_name", u"User"_s);  // read for its type, not kept
  // Unlike the other fields, a marker of the wrong type does not throw; anything but a true
  // boolean counts as not pending.
  ticket.pendingSync = member(map, support_cache::localMarker).is_boolean() &&
                       member(map, support_cache::localMarker).get<bool>();
  return ticket;
}

TicketMessage TicketMessage::fromJson(const Json& map) {
  requireSupportMap(map);
  TicketMessage message;
  const Json& id = member(map, "id");
  if (!id.is_null()) {
    // Stricter than a ticket's id, which is turned into text: here "12" or 1.5 is refused, while
    // null leaves the member's default.
    if (!id.is_number_integer()) throw FormatError("The message's \"id\" is not an integer.");
    message.id = id.get<long long>();
  }
  message.senderName = supportText(map, "sender_name", u"System"_s);
  message.message =
      has(map, "message") ? supportText(map, "message", {}) : supportText(map, "body", {});
  message.screenshot = supportOptionalText(map, "screenshot");
  message.attachment = supportOptionalText(map, "attachment");
  message.voiceMemo = supportOptionalText(map, "voice_memo");
  const Json& staff = member(map, "is_staff_reply");
  if (!staff.is_null()) {
    if (!staff.is_boolean()) throw FormatError("The message's \"is_staff_reply\" is not a flag.");
    message.isStaffReply = staff.get<bool>();
  }
  message.createdAt = supportText(map, "created_at", {});
  return message;
}

void checkSupportReply(const Json& reply) {
  checkApiReply(reply, u"API Error occurred."_s);
}

QString supportMessageTime(const QString& createdAt) {
  if (const auto instant = supportZonedInstant(createdAt)) return instant->toString(u"HH:mm"_s);
  // Without a zone the clock digits are shown as written: "2024-05-01T09:05:33" gives "09:05". A
  // text without a "T" is cut to its first five characters.
  const qsizetype t = createdAt.lastIndexOf(u'T');
  return (t < 0 ? createdAt : createdAt.mid(t + 1)).left(5);
}

QString supportTicketDate(const QString& createdAt) {
  if (const auto instant = supportZonedInstant(createdAt))
    return instant->toString(u"yyyy-MM-dd"_s);
  // With no usable zone the part before the "T" is kept unconverted, so "2024-05-01T09:05:33"
  // gives "2024-05-01"; a text without a "T" is returned whole.
  const qsizetype t = createdAt.indexOf(u'T');
  return t < 0 ? createdAt : createdAt.left(t);
}

}  // namespace hc
