#pragma once
// What the finance repositories share: the endpoints, the cache box and its
// keys, the reply checks and the refusals that never reach the server.

#include "core/bilingual.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/offline/write_outcome.h"

#include <QString>

#include <exception>
#include <optional>

namespace hc {

namespace finance_paths {
// GET: the cashier's open shift; POST: opens one.
inline const QString shifts = QStringLiteral("hospital/cashier/shifts/");
// "hospital/cashier/shifts/<id>/close/"
QString closeShift(qint64 shiftId);
// GET: the expense ledger; POST: logs an expense.
inline const QString expenses = QStringLiteral("finance/expenses/");
// "finance/expense/approve/<id>/", for both "approve" and "reject".
QString expenseDecision(qint64 expenseId);
inline const QString surgeryCases = QStringLiteral("finance/surgery-cases/");
}  // namespace finance_paths

// The reconcile endpoint of a shift: "finance/shifts/<id>/reconcile/".
QString shiftReconcilePath(qint64 shiftId);

// The finance workspace's cache (opened with openCacheBox, master key).
namespace finance_cache {
inline const QString box = QStringLiteral("finance_offline_cache");
inline const QString activeShift = QStringLiteral("active_shift");    // one shift map
inline const QString expensesList = QStringLiteral("expenses_list");  // expense maps
inline const QString surgeryCases = QStringLiteral("surgery_cases");  // surgery-case maps
}  // namespace finance_cache

// Outbox priorities of the finance writes (higher is pushed first).
namespace finance_priority {
inline constexpr int expense = 50;
inline constexpr int shift = 90;
inline constexpr int reconciliation = 100;
}  // namespace finance_priority

// The channel's connectivity check (isOffline() when it has none) and a new
// "offline_id" from its generator (newUuidV4 when it has none).
bool channelIsOffline(const WriteChannel& channel);
QString newOfflineId(const WriteChannel& channel);

// The reply checks: return when `reply` says "status" "success", else throw
// ApiReplyError with the reply's "message" or the repository's own text
// ("Finance API Operation Failed" / "Financial Operation Failed").
void checkFinanceReply(const Json& reply);
void checkLedgerReply(const Json& reply);

// A write about a record that this client created offline and the server
// has not confirmed yet (its identifier is a local one). Nothing is sent;
// the message asks the user to wait for the sync.
class PendingSyncError : public UserFacingError {
 public:
  using UserFacingError::UserFacingError;
};

// A PendingSyncError when `shift` is the shift `shiftId` and was opened on
// this client without the server's confirmation; null otherwise.
std::exception_ptr shiftPendingSyncRefusal(const std::optional<Json>& shift, qint64 shiftId);

namespace finance_texts {
// The failure texts of the reply checks when the reply carries no message.
inline const QString financeReplyFallback = QStringLiteral("Finance API Operation Failed");
inline const QString ledgerReplyFallback = QStringLiteral("Financial Operation Failed");
inline const Bilingual shiftPendingSync{
    QStringLiteral("فُتحت هذه الوردية دون اتصال ولم تصل إلى الخادم بعد. أعد المحاولة بعد اكتمال "
                   "المزامنة."),
    QStringLiteral("This shift was opened offline and has not reached the server yet. Try again "
                   "once it has synced.")};
inline const Bilingual expensePendingSync{
    QStringLiteral("سُجّل هذا المصروف دون اتصال ولم يصل إلى الخادم بعد. أعد المحاولة بعد اكتمال "
                   "المزامنة."),
    QStringLiteral("This expense was logged offline and has not reached the server yet. Try "
                   "again once it has synced.")};
}  // namespace finance_texts

}  // namespace hc
