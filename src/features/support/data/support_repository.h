#pragma once
// The helpdesk's data: the signed-in user's tickets and each ticket's thread
// from "support/tickets/" and "support/tickets/<id>/", kept in the encrypted
// cache box "support_offline_cache" and answered from it when the server
// cannot be asked; new tickets and messages through sendOrQueue.
//
// Reads parse the reply's rows first: a row that does not parse is left out
// (with a warning) and the rows that parsed are kept, so one bad row never
// spoils a later offline read. A reply that is not "success" or whose list
// is no list leaves the kept copy as it is and answers it.
//
// Writes put an optimistic local row into the box before anything is sent
// (a ticket first in the list, a message last in its thread) and go at
// priority 50: posted, the server's record; queued (offline, no answer, 5xx,
// 429), the local record, which keeps its offline id until a read of the
// server's list replaces it; refused (4xx, or not "success"), the local row
// is taken out again, nothing is queued and the refusal is thrown (its
// message through netErrorMessage). OutboxWriteError reaches the caller too.
// Both writes are sent as multipart forms; queued, they are multipart only
// when a file goes with them.

#include "core/offline/write_outcome.h"
#include "features/support/data/support_records.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace hc {

class JsonBox;

class SupportRepository {
 public:
  // The server client, outbox and connectivity check of every call; the
  // channel's uuids give each write its "offline_id".
  explicit SupportRepository(WriteChannel channel);
  virtual ~SupportRepository() = default;

  virtual QCoro::Task<std::vector<SupportTicket>> fetchMyTickets();
  virtual QCoro::Task<SupportTicket> createTicket(QString subject, QString body, QString category,
                                                  QString priority,
                                                  std::optional<QString> attachment);
  // An empty id asks nothing and answers no messages.
  virtual QCoro::Task<std::vector<TicketMessage>> fetchTicketMessages(QString ticketId);
  // An empty id throws StateError before anything is kept or sent.
  virtual QCoro::Task<TicketMessage> postTicketMessage(QString ticketId, QString text,
                                                       std::optional<QString> screenshot,
                                                       std::optional<QString> attachment);

 private:
  bool offline() const;
  QString newOfflineId() const;
  WriteChannel channel_;
};

}  // namespace hc
