#pragma once
// The ledger repository of the finance area: one instance, from the service
// locator (FinanceLedgerRepository, built as ServerFinanceLedgerRepository),
// over the shared client and the outbox. It holds the calls whose entries the
// server books in the general ledger; the reconciliation of a cashier's
// shift is the first of them.
//
// Failures are exceptions (ApiClientError, ApiReplyError with the reply's
// message or "Financial Operation Failed", OutboxWriteError). Main thread
// only; the channel's client and outbox must outlive every call.

#include "core/json.h"
#include "core/money.h"
#include "core/offline/write_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace hc {

class FinanceLedgerRepository {
 public:
  virtual ~FinanceLedgerRepository() = default;

  // Reconciles and closes a shift with the counted cash: POST
  // {"actual_cash_counted", "notes", "offline_id"} to
  // "finance/shifts/<id>/reconcile/" and answer the reply's "data". Online
  // failures go to the caller and nothing is queued. Offline the request is
  // queued (priority 100) and the answer is {"shift_id", "actual_counted",
  // "is_balanced": true, "journal_entry_number": "JV-RECON-QUEUED",
  // "_is_offline": true}: the server books any overage or shortage when the
  // request arrives.
  virtual QCoro::Task<Json> reconcileShift(qint64 shiftId, QString notes, Money countedCash) = 0;
};

// The implementation over the server and the outbox.
class ServerFinanceLedgerRepository final : public FinanceLedgerRepository {
 public:
  explicit ServerFinanceLedgerRepository(WriteChannel channel);

  QCoro::Task<Json> reconcileShift(qint64 shiftId, QString notes, Money countedCash) override;

 private:
  WriteChannel channel_;
};

}  // namespace hc
