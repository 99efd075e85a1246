#pragma once
// The ledger repository of the finance area: one instance, from the service
// locator (FinanceLedgerRepository, built as ServerFinanceLedgerRepository),
// over the shared client and the outbox. It holds the calls whose figures the
// server books or computes from the general ledger: the reconciliation of a
// cashier's shift, the chart of accounts, the trial balance and the journal,
// the surgical revenue splits, and the financial statements.
//
// Every reply goes through checkLedgerReply ("status" must be "success",
// else the reply's "message" or "Financial Operation Failed").
//
// Reads ask the server unless the device is offline and fall back to their
// cached copy (ledger_endpoints.h names the boxes and keys) when it is
// offline or the server fails in any way; the fallback raises nothing. A
// reply is read before it replaces the cached copy: only rows that read are
// stored (malformed rows are skipped), and a statement that cannot be read
// leaves the stored one. A read fails only when the cache itself cannot be
// read (a cached value of the wrong kind, a box that does not open).
//
// Writes:
//   createJournalEntry  puts a placeholder entry (ledger_records.h) at the
//       head of the cached journal, then posts the voucher with its
//       "offline_id". Posted: the server's entry, which also replaces the
//       placeholder in the cache. No answer, or "try later": queued
//       (priority 100), answered with the placeholder. Refused (a 4xx, or a
//       reply that is not "success"): the placeholder is taken out again and
//       the refusal goes to the caller, as does a write the outbox could not
//       keep.
//   settleWaterfallSplit  offline: queued (priority 90); online: posted, and
//       a failure goes to the caller, nothing queued. Only once the
//       settlement was posted or queued is the cached split (the first row
//       whose "id" equals the id as stored) marked settled with the current
//       local time. Answers the server's split, or offline the cached split
//       so marked (the placeholder of waterfall_split.h when it is not
//       cached), so that the totals stay true.
//
// Failures are exceptions (ApiClientError, ApiReplyError with the reply's
// message or "Financial Operation Failed", OutboxWriteError, FormatError, the
// store's errors). Main thread only; the channel's client and outbox must
// outlive every call.

#include "core/clock.h"
#include "core/json.h"
#include "core/money.h"
#include "core/offline/write_outcome.h"
#include "core/offline/write_report.h"
#include "features/finance/data/financial_statements.h"
#include "features/finance/data/ledger_records.h"
#include "features/finance/data/tpa_claim.h"
#include "features/finance/data/waterfall_split.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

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
  // request arrives. The three writes answer their record as a Written<T>
  // (core/offline/write_report.h): queued while it waits in the outbox.
  virtual QCoro::Task<Written<Json>> reconcileShift(qint64 shiftId, QString notes,
                                                    Money countedCash) = 0;

  // GET "finance/coa/", "finance/trial-balance/", "finance/journal-entries/".
  virtual QCoro::Task<std::vector<LedgerAccount>> fetchChartOfAccounts() = 0;
  virtual QCoro::Task<std::vector<TrialBalanceRow>> fetchTrialBalance() = 0;
  virtual QCoro::Task<std::vector<JournalEntry>> fetchJournalEntries() = 0;
  // POST the voucher ({"memo", "date", "lines": [{"account_id",
  // "debit_amount", "credit_amount", "description"}]}, a JSON object) to
  // "finance/journal-entries/" (see above).
  virtual QCoro::Task<Written<JournalEntry>> createJournalEntry(Json voucher) = 0;

  // GET "finance/surgery-cases/": the splits of the surgery cases.
  virtual QCoro::Task<std::vector<WaterfallSplit>> fetchWaterfallSplits() = 0;
  // POST {"offline_id"} to waterfallSettlePath(splitId) (see above).
  virtual QCoro::Task<Written<WaterfallSplit>> settleWaterfallSplit(qint64 splitId) = 0;

  // GET "finance/reports/profit-and-loss/" ("start_date", "end_date"),
  // "finance/reports/balance-sheet/" ("as_of_date") and
  // "finance/reports/department-revenue/" ("start_date", "end_date"), the
  // dates as "yyyy-MM-dd". One copy of each is cached, whatever its dates;
  // before any was stored, a statement falls back to its empty form for the
  // dates asked for (financial_statements.h) and the departments to none.
  virtual QCoro::Task<ProfitLossStatement> fetchProfitAndLoss(QDate start, QDate end) = 0;
  virtual QCoro::Task<BalanceSheetStatement> fetchBalanceSheet(QDate asOf) = 0;
  virtual QCoro::Task<std::vector<DepartmentRevenueRow>> fetchDepartmentProfitability(
      QDate start, QDate end) = 0;

  // GET "finance/tpa-claims/": every insurance claim, cached under
  // "tpa_claims_list" like the other lists.
  virtual QCoro::Task<std::vector<TpaClaim>> fetchTpaClaims() = 0;
  // POST {"appeal_justification", "offline_id"} to
  // "finance/tpa-claims/<id>/appeal/" through sendOrQueue (priority 90).
  // Posted: the server's claim, which also replaces the cached row. Queued:
  // the cached claim marked under appeal (queuedAppealPlaceholder when it is
  // not cached). Refused, or not kept by the outbox: the failure goes to the
  // caller and the cache stays as it was. The cached row (the first whose
  // "id" reads as `claimId`) is marked "APPEALED" / "Under Appeal" only once
  // the appeal was posted or queued.
  virtual QCoro::Task<Written<TpaClaim>> appealTpaClaim(qint64 claimId, QString justification) = 0;
};

// The implementation over the server, the outbox and the cache boxes.
class ServerFinanceLedgerRepository final : public FinanceLedgerRepository {
 public:
  // `clock` (appClock() when null) gives the placeholders' ids and times.
  explicit ServerFinanceLedgerRepository(WriteChannel channel, Clock* clock = nullptr);

  QCoro::Task<Written<Json>> reconcileShift(qint64 shiftId, QString notes,
                                            Money countedCash) override;

  QCoro::Task<std::vector<LedgerAccount>> fetchChartOfAccounts() override;
  QCoro::Task<std::vector<TrialBalanceRow>> fetchTrialBalance() override;
  QCoro::Task<std::vector<JournalEntry>> fetchJournalEntries() override;
  QCoro::Task<Written<JournalEntry>> createJournalEntry(Json voucher) override;

  QCoro::Task<std::vector<WaterfallSplit>> fetchWaterfallSplits() override;
  QCoro::Task<Written<WaterfallSplit>> settleWaterfallSplit(qint64 splitId) override;

  QCoro::Task<ProfitLossStatement> fetchProfitAndLoss(QDate start, QDate end) override;
  QCoro::Task<BalanceSheetStatement> fetchBalanceSheet(QDate asOf) override;
  QCoro::Task<std::vector<DepartmentRevenueRow>> fetchDepartmentProfitability(QDate start,
                                                                              QDate end) override;

  // In finance_ledger_claims.cpp.
  QCoro::Task<std::vector<TpaClaim>> fetchTpaClaims() override;
  QCoro::Task<Written<TpaClaim>> appealTpaClaim(qint64 claimId, QString justification) override;

 private:
  Clock& clock() const;

  WriteChannel channel_;
  Clock* clock_;
};

}  // namespace hc
