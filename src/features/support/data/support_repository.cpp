/*
 * Reads support tickets and their threads from the server with an encrypted local box as fallback,
 * and places new ones in that box before sending them. Both reads ask the server when online,
 * parse the rows and replace the kept list; a failure on that path makes the kept list the answer.
 * Both writes go through supportWriteWithLocalRow, which stores a row, hands the write to
 * sendOrQueue and turns a refusal into an exception. Reads and writes meet in the box: a row
 * stored by a write shows up in an offline read until a server list replaces it or the rollback
 * removes it.
 */
#include "features/support/data/support_repository.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/path_segment.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"
#include "core/uuid.h"

#include <QDateTime>

#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

constexpr int kSupportWritePriority = 50;

JsonBox supportBox() {
  return openCacheBox(support_cache::box);
}

// The rows of `list` that parse with `parse`, as parsed records and as the
// maps they came from; each row left out is logged.
template <typename Record>
std::pair<std::vector<Record>, Json> supportParsedRows(const Json& list, const QString& what) {
  std::vector<Record> records;
  Json kept = Json::array();
  // Anything but a list, null included, gives two empty results, so callers that treat another
  // type as a failure have to check for it first.
  if (!list.is_array()) return {records, kept};
  for (const Json& row : list) {
    try {
      // Parsing comes before both pushes, so a row that throws enters neither list and the two
      // stay aligned: of three rows with a bad second one, two records and their two maps remain.
      // The untouched map is kept, not the record, so the box can be parsed again by the same
      // fromJson.
      records.push_back(Record::fromJson(row));
      kept.push_back(row);
    } catch (const std::exception& error) {
      logWarning(u"%1: a row that does not parse left out"_s.arg(what),
                 QString::fromUtf8(error.what()));
    }
  }
  return {std::move(records), std::move(kept)};
}

template <typename Record>
std::vector<Record> supportKeptRows(const JsonBox& box, const QString& key) {
  return supportParsedRows<Record>(box.get(key, Json::array()), key).first;
}

// The current local time as ISO-8601 without a zone.
QString supportLocalNow() {
  // The missing zone makes the display helpers take the text as written: one ending in "T09:15:30"
  // shows as "09:15", which is already local time.
  return QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

// Takes the row whose "id" is `id` out of the list under `key`.
void supportRemoveRow(const QString& key, const Json& id) {
  JsonBox box = supportBox();
  Json rows = box.get(key, Json::array());
  if (!rows.is_array()) return;
  Json kept = Json::array();
  for (const Json& row : rows) {
    // Ids are compared as JSON values, so the caller passes the id exactly as the row stores it:
    // text for a ticket, a number for a message. Rows that are not objects stay in the list.
    if (!(row.is_object() && member(row, "id") == id)) kept.push_back(row);
  }
  box.put(key, kept);
}

// A refusal reaches the caller as the failure it was (netErrorMessage gives
// the server's message).
[[noreturn]] void rethrowSupportRefusal(const WriteOutcome& outcome) {
  // The stored exception is rethrown with its own type, so netErrorMessage can still tell the
  // kinds of failure apart; the general error serves only an outcome that carries none.
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  throw ApiReplyError(u"API Error occurred."_s, Json());
}

// Keeps `local` in the list under `key` (first or last), then sends `request`
// with that row taken back when nothing was kept. A refusal throws.
QCoro::Task<WriteOutcome> supportWriteWithLocalRow(WriteChannel channel, QString key, Json local,
                                                   bool first, WriteRequest request) {
  {
    // The row is stored before the first suspension, so a read that runs while the request is
    // under way already finds it. The block also ends this use of the box before the wait.
    JsonBox box = supportBox();
    Json rows = box.get(key, Json::array());
    if (!rows.is_array()) rows = Json::array();
    rows.insert(first ? rows.begin() : rows.end(), local);
    box.put(key, rows);
  }
  const Json localId = member(local, "id");
  // The rollback holds its own copies of the key and id and opens the box anew. It removes just
  // this row, so rows added to the list in the meantime survive.
  request.rollback = [key, localId] { supportRemoveRow(key, localId); };
  const WriteOutcome outcome = co_await sendOrQueue(std::move(channel), std::move(request));
  if (outcome.isRefused()) rethrowSupportRefusal(outcome);
  co_return outcome;
}

// The record a posted write's reply holds in "data", if it parses (one that
// does not is logged as `what`).
template <typename Record>
std::optional<Record> supportPostedRecord(const WriteOutcome& outcome, const QString& what) {
  const Json& data = member(outcome.reply, "data");
  // A reply without an object under "data" gives no record and no warning; only an object that
  // fails to parse is logged. In both cases the callers fall back to their local record.
  if (!data.is_object()) return std::nullopt;
  try {
    return Record::fromJson(data);
  } catch (const std::exception& error) {
    logWarning(what + u": the server's record does not parse"_s, QString::fromUtf8(error.what()));
  }
  return std::nullopt;
}

}  // namespace

SupportRepository::SupportRepository(WriteChannel channel) : channel_(std::move(channel)) {}

bool SupportRepository::offline() const {
  // A check supplied with the channel takes precedence over the application-wide one; newOfflineId
  // chooses its id source in the same way.
  return channel_.offline ? channel_.offline() : isOffline();
}

QString SupportRepository::newOfflineId() const {
  return channel_.uuids ? channel_.uuids() : newUuidV4();
}

QCoro::Task<std::vector<SupportTicket>> SupportRepository::fetchMyTickets() {
  JsonBox box = supportBox();
  const QString key = support_cache::tickets.toString();
  if (!offline()) {
    try {
      const ApiReply reply = co_await channel_.client->get(u"support/tickets/"_s);
      checkSupportReply(reply.body);
      const Json& data = member(reply.body, "data");
      // Null counts as an empty list and goes on to replace the kept one. Another type throws
      // here, before box.put, so the kept list stays as it was.
      if (!data.is_null() && !data.is_array())
        throw FormatError("The ticket list's \"data\" is not a list.");
      auto [tickets, rows] = supportParsedRows<SupportTicket>(data, key);
      // Storing is part of the try: if it throws, the fresh tickets are dropped and the kept list
      // is answered instead.
      box.put(key, rows);
      co_return std::move(tickets);
    } catch (...) {
      // The kept copy answers.
    }
  }
  co_return supportKeptRows<SupportTicket>(box, key);
}

QCoro::Task<std::vector<TicketMessage>> SupportRepository::fetchTicketMessages(QString ticketId) {
  if (ticketId.isEmpty()) co_return std::vector<TicketMessage>{};
  JsonBox box = supportBox();
  const QString key = support_cache::messagesKey(ticketId);
  if (!offline()) {
    try {
      const ApiReply reply =
          co_await channel_.client->get(u"support/tickets/"_s + pathSegment(ticketId) + u'/');
      checkSupportReply(reply.body);
      const Json& data = member(reply.body, "data");
      // A reply whose "data" is no object, or has no "messages", means an empty thread and not a
      // failure, so it replaces the kept messages with an empty list.
      const Json list =
          data.is_object() && has(data, "messages") ? member(data, "messages") : Json::array();
      if (!list.is_null() && !list.is_array())
        throw FormatError("The thread's \"messages\" is not a list.");
      auto [messages, rows] = supportParsedRows<TicketMessage>(list, key);
      box.put(key, rows);
      co_return std::move(messages);
    } catch (...) {
      // The kept copy answers.
    }
  }
  co_return supportKeptRows<TicketMessage>(box, key);
}

QCoro::Task<SupportTicket> SupportRepository::createTicket(QString subject, QString body,
                                                           QString category, QString priority,
                                                           std::optional<QString> attachment) {
  // One id serves as the payload's "offline_id" and as the local row's "id", which ties the row on
  // this device to the request.
  const QString offlineId = newOfflineId();
  const Json payload{{"subject", toStd(subject)},
                     {"body", toStd(body)},
                     {"category", toStd(category)},
                     {"priority", toStd(priority)},
                     {"offline_id", toStd(offlineId)}};
  const Json local{{"id", toStd(offlineId)},
                   {"subject", toStd(subject)},
                   {"status", "open"},
                   {"priority", toStd(priority)},
                   {"category", toStd(category)},
                   {"opened_by_name", "You"},
                   {"created_at", toStd(supportLocalNow())},
                   {support_cache::localMarker, true}};
  const QString key = support_cache::tickets.toString();
  FormFiles files;
  if (attachment && !attachment->isEmpty()) files.emplace_back(u"attachment"_s, *attachment);
  WriteRequest request{.endpoint = u"support/tickets/"_s,
                       .payload = payload,
                       .priority = kSupportWritePriority,
                       .refusalFallback = u"API Error occurred."_s,
                       .files = std::move(files),
                       .multipart = true};
  const WriteOutcome outcome =
      co_await supportWriteWithLocalRow(channel_, key, local, true, std::move(request));
  // A refusal has already thrown inside supportWriteWithLocalRow, so an outcome that is not posted
  // is a queued one, and its ticket keeps the offline id and the local marker.
  if (!outcome.isPosted()) co_return SupportTicket::fromJson(local);
  if (auto ticket = supportPostedRecord<SupportTicket>(outcome, u"createTicket"_s))
    co_return std::move(*ticket);
  // The server has the ticket though its answer does not read: the local row
  // stands for it until the next load, no longer as waiting to be sent.
  Json sent = local;
  sent.erase(support_cache::localMarker);
  // The ticket is already on the server at this point, so a box failure is only logged. Letting it
  // out would report the creation as failed and invite a second ticket.
  try {
    JsonBox box = supportBox();
    Json rows = box.get(key, Json::array());
    if (rows.is_array()) {
      for (Json& row : rows) {
        if (member(row, "id") == member(local, "id")) row = sent;
      }
      box.put(key, rows);
    }
  } catch (...) {
    logWarning(u"createTicket: the sent ticket's local row was not updated"_s,
               std::current_exception());
  }
  co_return SupportTicket::fromJson(sent);
}

QCoro::Task<TicketMessage> SupportRepository::postTicketMessage(QString ticketId, QString text,
                                                                std::optional<QString> screenshot,
                                                                std::optional<QString> attachment) {
  if (ticketId.isEmpty()) throw StateError("No ticket to post to.");
  const QString offlineId = newOfflineId();
  const Json payload{{"body", toStd(text)}, {"offline_id", toStd(offlineId)}};
  // A message id is a number in TicketMessage, so the local row takes the current milliseconds,
  // while the text offline id travels only in the payload. The rollback finds the row by this
  // number.
  const Json local{{"id", QDateTime::currentMSecsSinceEpoch()},
                   {"sender_name", "You"},
                   {"message", toStd(text)},
                   {"is_staff_reply", false},
                   {"created_at", toStd(supportLocalNow())}};
  const QString key = support_cache::messagesKey(ticketId);
  FormFiles files;
  if (screenshot && !screenshot->isEmpty()) files.emplace_back(u"screenshot"_s, *screenshot);
  if (attachment && !attachment->isEmpty()) files.emplace_back(u"attachment"_s, *attachment);
  WriteRequest request{.endpoint = u"support/tickets/"_s + pathSegment(ticketId) + u'/',
                       .payload = payload,
                       .priority = kSupportWritePriority,
                       .refusalFallback = u"API Error occurred."_s,
                       .files = std::move(files),
                       .multipart = true};
  const WriteOutcome outcome =
      co_await supportWriteWithLocalRow(channel_, key, local, false, std::move(request));
  // Unlike a ticket, a message carries no local marker, so a posted reply without a readable
  // record and a queued write both end in the same local record.
  if (outcome.isPosted()) {
    if (auto message = supportPostedRecord<TicketMessage>(outcome, u"postTicketMessage"_s))
      co_return std::move(*message);
  }
  co_return TicketMessage::fromJson(local);
}

}  // namespace hc
