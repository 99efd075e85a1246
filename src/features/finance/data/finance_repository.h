#pragma once
// The finance workspace's repository: the cashier's shift, the expense
// ledger and the surgery cases. One instance, from the service locator
// (FinanceRepository, built as ServerFinanceRepository), shared by
// FinanceNotifier and CashierShiftsNotifier, so both read the same cached
// shift. Tests of screens may hand the notifiers a double of the interface.
//
// Everything is cached in "finance_offline_cache" (finance_api.h), opened
// with openCacheBox on every call.
//
// Reads ask the server when the device is online and fall back to the cache
// when it is offline or the server fails in any way; a read fails only when
// the cache itself cannot be read. A server reply is read before it
// replaces the cache, and only rows that read are stored.
//
// Writes:
//   openShift    stores a local shift (finance_records.h) at once. Offline it
//                queues POST "hospital/cashier/shifts/" (priority 90) and
//                answers the local shift; online it posts, and the server's
//                shift replaces the local one. A failed online open is not
//                queued: the cache gets back what it held before and the
//                failure goes to the caller.
//   closeShift   offline queues the close (priority 90) and answers
//                {"status": "queued_offline"}; online posts it and answers the
//                reply's "data". The cached shift is dropped only once the
//                close was sent or queued.
//   logExpense   puts a local expense at the head of "expenses_list", then
//                sends it or, when the server gave no answer or said "try
//                later", queues it (priority 50) and answers the local row.
//                A refusal (a 4xx, or a reply that is not "success") takes the
//                local row out again and goes to the caller, as does a write
//                the outbox could not keep: an expense is never shown as
//                logged when it is not on its way.
//   processExpense  approves or rejects, online only.
// The three writes answer their record as a Written<T> (core/offline/
// write_report.h): posted once the server took it, queued while it waits in
// the outbox.
// A close of a shift that this client opened offline and the server has not
// confirmed fails with PendingSyncError before anything is sent or dropped.
//
// Failures are exceptions (ApiClientError, ApiReplyError, OutboxWriteError,
// PendingSyncError, FormatError, the store's errors). Main thread only; the
// channel's client and outbox must outlive every call.

#include "core/clock.h"
#include "core/money.h"
#include "core/offline/write_outcome.h"
#include "core/offline/write_report.h"
#include "core/storage/json_box.h"
#include "features/finance/data/finance_records.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;

class FinanceRepository {
 public:
  virtual ~FinanceRepository() = default;

  // The open shift: the server's ("data" of GET "hospital/cashier/shifts/"
  // when it is a map), else the cached one, else none.
  virtual QCoro::Task<std::optional<Json>> getActiveShift() = 0;
  // Opens a shift with the starting float; answers the server's shift, or
  // the local one when queued. Payload {"starting_cash", "offline_id"}.
  virtual QCoro::Task<Written<Json>> openShift(Money startingCash) = 0;
  // Closes a shift. Payload {"counted_cash", "notes", "offline_id"}.
  virtual QCoro::Task<Written<Json>> closeShift(qint64 shiftId, QString notes,
                                                Money countedCash) = 0;
  // Drops the cached shift when it is `shiftId` (once a close or a
  // reconciliation was sent or queued). Never throws: a failure is logged.
  virtual void forgetShift(qint64 shiftId) = 0;

  // GET "finance/expenses/", else the cache.
  virtual QCoro::Task<std::vector<ExpenseRecord>> getExpenses() = 0;
  // Logs a general expense (category 1). Payload {"offline_id",
  // "category_id", "amount", "currency", "description", "justification"}.
  virtual QCoro::Task<Written<ExpenseRecord>> logExpense(QString currency, QString description,
                                                         QString justification, Money amount) = 0;
  // POST {"action": action} to "finance/expense/approve/<id>/" ("approve"
  // or "reject"); a reply that is not "success" fails with its message.
  virtual QCoro::Task<> processExpense(qint64 expenseId, QString action) = 0;

  // GET "finance/surgery-cases/", else the cache.
  virtual QCoro::Task<std::vector<SurgeryCase>> getSurgeryCases() = 0;
};

// The implementation over the server and the cache box (see above).
class ServerFinanceRepository final : public FinanceRepository {
 public:
  struct Dependencies {
    // The shared client, the outbox, the connectivity check and the UUIDs
    // of the "offline_id"s.
    WriteChannel channel;
    // Local ids, opening times and today's date; appClock() when null.
    Clock* clock = nullptr;
    // The cache box; openCacheBox(finance_cache::box) when empty.
    std::function<JsonBox()> openBox = {};
  };

  explicit ServerFinanceRepository(Dependencies deps);

  QCoro::Task<std::optional<Json>> getActiveShift() override;
  QCoro::Task<Written<Json>> openShift(Money startingCash) override;
  QCoro::Task<Written<Json>> closeShift(qint64 shiftId, QString notes, Money countedCash) override;
  void forgetShift(qint64 shiftId) override;
  QCoro::Task<std::vector<ExpenseRecord>> getExpenses() override;
  QCoro::Task<Written<ExpenseRecord>> logExpense(QString currency, QString description,
                                                 QString justification, Money amount) override;
  QCoro::Task<> processExpense(qint64 expenseId, QString action) override;
  QCoro::Task<std::vector<SurgeryCase>> getSurgeryCases() override;

 private:
  JsonBox cacheBox() const;
  Clock& clock() const;
  ApiClient& client() const;

  Dependencies deps_;
};

}  // namespace hc
