/*
 * Builds the paths of finance requests and gives the finance code common answers to three
 * questions: is the channel offline, may this shift be sent yet, and did the reply succeed. The
 * functions hold no state of their own; what they need comes from their arguments and the shared
 * defaults.
 */
#include "features/finance/data/finance_api.h"

#include "core/network/api_response.h"
#include "core/network/path_segment.h"
#include "core/offline/connectivity_watcher.h"
#include "core/uuid.h"
#include "features/finance/data/finance_records.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace finance_paths {

QString closeShift(qint64 shiftId) {
  return shifts + pathSegment(QString::number(shiftId)) + u"/close/"_s;
}

QString expenseDecision(qint64 expenseId) {
  return u"finance/expense/approve/"_s + pathSegment(QString::number(expenseId)) + u'/';
}

}  // namespace finance_paths

QString shiftReconcilePath(qint64 shiftId) {
  return u"finance/shifts/"_s + pathSegment(QString::number(shiftId)) + u"/reconcile/"_s;
}

bool channelIsOffline(const WriteChannel& channel) {
  // A check set on the channel wins outright; the global one is not consulted as well.
  return channel.offline ? channel.offline() : isOffline();
}

QString newOfflineId(const WriteChannel& channel) {
  return channel.uuids ? channel.uuids() : newUuidV4();
}

std::exception_ptr shiftPendingSyncRefusal(const std::optional<Json>& shift, qint64 shiftId) {
  // All three conditions must hold for a refusal: a pending shift with id 3 does not block a
  // request about shift 7. The error is returned, not thrown, so the caller has to raise it.
  if (!shift || shiftIdOf(*shift) != shiftId || !isPendingSync(*shift)) return nullptr;
  return std::make_exception_ptr(PendingSyncError("The shift has a local id the server never saw",
                                                  finance_texts::shiftPendingSync));
}

void checkFinanceReply(const Json& reply) {
  checkApiReply(reply, finance_texts::financeReplyFallback);
}

void checkLedgerReply(const Json& reply) {
  checkApiReply(reply, finance_texts::ledgerReplyFallback);
}

}  // namespace hc
