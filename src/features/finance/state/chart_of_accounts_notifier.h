#pragma once
// ChartOfAccountsNotifier: the general ledger over FinanceLedgerRepository,
// holding ChartOfAccountsState. The chart-of-accounts screen, the journal
// voucher dialogs and the CFO hub drive it; the cash dialogs call loadAll()
// after money has moved.
//
//   ChartOfAccountsNotifier& ledger = chartOfAccountsProvider().get();
//   connect(&ledger, &ChartOfAccountsNotifier::stateChanged, this, &Screen::render);
//
// chartOfAccountsProvider() creates it on first use with the locator's
// repository, starts loadAll(), and keeps it for the rest of the run.
//
//   loadAll           isLoading, error cleared; the three loads run together
//                     and each sets its own fields when it ends.
//   loadAccounts, loadJournalEntries  replace their list and clear error.
//   loadTrialBalance  the rows with their debit and credit sums and
//                     isTrialBalanced (|difference| < 0.01), in one change.
//   A load that fails (the cache cannot be read) keeps the previous list,
//   reports the failure ("Failed to load Chart of Accounts", "Failed to load
//   Trial Balance", "Failed to load Journal Entries") and sets error.
//
//   postJournalVoucher  isSubmitting, both texts cleared. The voucher's lines
//                     are summed (each "debit_amount" and "credit_amount" a
//                     number or a numeric text; missing or unreadable counts
//                     0). Sums 0.01 or more apart: refused, nothing sent,
//                     error "Unbalanced Voucher! Total Debits (<debits>) must
//                     equal Total Credits (<credits>)." with the sums in their
//                     shortest form (100.0, 100.01). Otherwise posted (or
//                     queued): the entry goes first in journalEntries, success
//                     "Journal Entry #<number> posted successfully." (the
//                     shared queued text while queued), then the
//                     trial balance and after it the accounts reload; the
//                     journal does not. A refusal of the server or any other
//                     failure is reported ("Failed to post manual journal
//                     entry") and kept as error.
//
// No operation throws. Error texts are the shared error mapper's, in Arabic
// (the unbalanced-voucher text excepted). Main thread only; coroutines stop
// touching the notifier once it is gone.

#include "core/bilingual.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/notifier_holders.h"
#include "features/finance/state/chart_of_accounts_state.h"
#include "features/finance/state/finance_outcome.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class FinanceLedgerRepository;

namespace finance_messages {
// "Journal Entry #<entry number> posted successfully."
QString journalEntryPosted(const QString& entryNumber);
}  // namespace finance_messages

// A voucher whose debits and credits differ by a cent or more: nothing is
// sent.
class UnbalancedVoucherError : public UserFacingError {
 public:
  UnbalancedVoucherError(Money debits, Money credits);
};

class ChartOfAccountsNotifier : public QObject {
  Q_OBJECT
 public:
  explicit ChartOfAccountsNotifier(std::shared_ptr<FinanceLedgerRepository> repository,
                                   QObject* parent = nullptr);
  ~ChartOfAccountsNotifier() override;

  const ChartOfAccountsState& state() const { return state_; }

  QCoro::Task<> loadAll();
  QCoro::Task<> loadAccounts();
  QCoro::Task<> loadTrialBalance();
  QCoro::Task<> loadJournalEntries();
  // `voucher`: {"memo", "date" (optional), "lines": [{"account_id",
  // "debit_amount", "credit_amount", "description"}]}. Converts to true when
  // posted or queued.
  QCoro::Task<FinanceOutcome> postJournalVoucher(Json voucher);

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::ChartOfAccountsState& state);

 private:
  void setState(ChartOfAccountsState next);

  std::shared_ptr<FinanceLedgerRepository> repository_;
  ChartOfAccountsState state_;
};

// The holder of the general ledger's notifier (see above).
LifelongNotifierHolder<ChartOfAccountsNotifier>& chartOfAccountsProvider();

}  // namespace hc
