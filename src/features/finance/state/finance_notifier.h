#pragma once
// FinanceNotifier: the finance workspace's notifier over FinanceRepository,
// holding FinanceState. The drawer shift ledger, the expense ledger, the
// petty-cash dialog and the surgeon's case list drive it.
//
//   FinanceNotifier& finance = financeProvider().watch(this);   // in a screen
//   connect(&finance, &FinanceNotifier::stateChanged, this, &Screen::render);
//
// financeProvider() creates it on first use with the locator's
// FinanceRepository and starts loadAll(); it is discarded once no screen
// watches it, and the next watcher starts again from the initial state.
//
// No operation throws; outcomes land in the state, and the actions also
// answer a FinanceOutcome for the screen that started them. Error texts in
// the state are the shared error mapper's, in Arabic.
//
//   loadAll           isLoading; clears both texts; the shift, the expenses
//                     and the surgery cases load together.
//   loadActiveShift   the repository's shift; none leaves activeShift as it
//                     was, and failures change nothing.
//   openShift         activeShift = the new shift, success "Shift opened.".
//   closeShift        clears activeShift, success "Shift closed and queued
//                     for reconciliation.".
//   loadExpenses, loadSurgeryCases  replace their list; a failure is
//                     reported ("loadExpenses failed", "loadSurgeryCases
//                     failed") and leaves the list as it was.
//   logExpense        the answered expense goes first in expenses; success
//                     "Expense logged and queued locally.". A refusal sets
//                     error only.
// A write the server has not taken yet (queued in the outbox) sets the
// shared queued text (write_texts::queued) as success instead, and its
// FinanceOutcome says queued.
//   processExpense    approve or reject, then reload the expenses; a failure
//                     sets error "Failed to process expense: <why>".
// An open or close while another open or close runs is refused at once, and
// so is a close of a shift, or a decision on an expense, that this client
// created offline and the server has not confirmed (PendingSyncError).
//
// Main thread only. Coroutines stop touching the notifier once it is gone.

#include "core/money.h"
#include "core/notifier_holders.h"
#include "features/finance/state/finance_outcome.h"
#include "features/finance/state/finance_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class FinanceRepository;

namespace finance_messages {
inline const QString shiftOpened = QStringLiteral("Shift opened.");
inline const QString shiftClosed = QStringLiteral("Shift closed and queued for reconciliation.");
inline const QString expenseLogged = QStringLiteral("Expense logged and queued locally.");
inline const QString expenseProcessFailedPrefix = QStringLiteral("Failed to process expense: ");
}  // namespace finance_messages

class FinanceNotifier : public QObject {
  Q_OBJECT
 public:
  explicit FinanceNotifier(std::shared_ptr<FinanceRepository> repository,
                           QObject* parent = nullptr);
  ~FinanceNotifier() override;

  const FinanceState& state() const { return state_; }

  QCoro::Task<> loadAll();
  QCoro::Task<> loadActiveShift();
  QCoro::Task<FinanceOutcome> openShift(Money startingCash);
  QCoro::Task<FinanceOutcome> closeShift(qint64 shiftId, QString notes, Money countedCash);

  QCoro::Task<> loadExpenses();
  QCoro::Task<FinanceOutcome> logExpense(QString currency, QString description,
                                         QString justification, Money amount);
  // `action`: "approve" or "reject".
  QCoro::Task<FinanceOutcome> processExpense(qint64 expenseId, QString action);

  QCoro::Task<> loadSurgeryCases();

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::FinanceState& state);

 private:
  void setState(FinanceState next);
  void setError(const std::exception_ptr& failure);

  std::shared_ptr<FinanceRepository> repository_;
  FinanceState state_;
  bool shiftWriteRunning_ = false;
};

// The holder of the finance workspace's notifier (see above).
NotifierHolder<FinanceNotifier>& financeProvider();

}  // namespace hc
