/*
 * Runs the cashier's shift, the expenses and the surgery cases over one repository and publishes
 * them as a single state value. Writes return an outcome to the caller and also leave an error or
 * success text in the state, while background loads fail without setting an error text. Opening
 * and closing a shift share the shiftWriteRunning_ flag, so only one of them runs at a time. Each
 * coroutine holds its own repository pointer and tests a QPointer to the notifier before using
 * members after a suspension.
 */
#include "features/finance/state/finance_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/data/finance_repository.h"

#include <QPointer>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

FinanceNotifier::FinanceNotifier(std::shared_ptr<FinanceRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

FinanceNotifier::~FinanceNotifier() = default;

void FinanceNotifier::setState(FinanceState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

void FinanceNotifier::setError(const std::exception_ptr& failure) {
  // Dropping success here keeps an old confirmation from standing beside the new error; the other
  // fields stay as they are.
  setState(state_.copyWith({.error = netErrorMessage(failure), .clearSuccess = true}));
}

QCoro::Task<> FinanceNotifier::loadAll() {
  QPointer<FinanceNotifier> self(this);
  setState(state_.copyWith({.isLoading = true, .clearError = true, .clearSuccess = true}));
  // Started together; each sets only its own fields.
  QCoro::Task<> shift = loadActiveShift();
  QCoro::Task<> expenses = loadExpenses();
  QCoro::Task<> cases = loadSurgeryCases();
  // The loads are already running at this point, so the order of these awaits affects only when
  // isLoading ends: after the last of the three.
  co_await std::move(shift);
  co_await std::move(expenses);
  co_await std::move(cases);
  if (!self) co_return;
  setState(state_.copyWith({.isLoading = false}));
}

QCoro::Task<> FinanceNotifier::loadActiveShift() {
  QPointer<FinanceNotifier> self(this);
  const std::shared_ptr<FinanceRepository> repository = repository_;
  std::optional<Json> shift;
  try {
    shift = co_await repository->getActiveShift();
  } catch (...) {
    co_return;  // the cache could not be read: the screen keeps what it shows
  }
  // An empty answer leaves activeShift as it was; in this notifier only closeShift clears it.
  if (!self || !shift) co_return;
  setState(state_.copyWith({.activeShift = std::move(shift)}));
}

QCoro::Task<FinanceOutcome> FinanceNotifier::openShift(Money startingCash) {
  // A second open, or a close during an open, is turned away without touching the state, so the
  // running write keeps its messages. The flag is set before the first suspension, and on a single
  // thread nothing can slip between test and set.
  if (shiftWriteRunning_) {
    co_return FinanceOutcome::of(std::make_exception_ptr(ShiftWriteRunningError()));
  }
  shiftWriteRunning_ = true;
  QPointer<FinanceNotifier> self(this);
  const std::shared_ptr<FinanceRepository> repository = repository_;
  std::exception_ptr failure;
  Written<Json> shift;
  try {
    shift = co_await repository->openShift(startingCash);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return FinanceOutcome::of(failure);
  // Reset ahead of the failure branch so that both results release it; otherwise one failed
  // opening would block every later shift write.
  shiftWriteRunning_ = false;
  if (failure) {
    setError(failure);
    co_return FinanceOutcome::of(failure);
  }
  // The written shift becomes the active one at once, with no reload; the status only affects
  // which success text is shown.
  setState(
      state_.copyWith({.activeShift = std::move(shift.value),
                       .success = financeSuccessText(shift.status, finance_messages::shiftOpened),
                       .clearError = true}));
  co_return FinanceOutcome::done(shift.status);
}

QCoro::Task<FinanceOutcome> FinanceNotifier::closeShift(qint64 shiftId, QString notes,
                                                        Money countedCash) {
  if (shiftWriteRunning_) {
    co_return FinanceOutcome::of(std::make_exception_ptr(ShiftWriteRunningError()));
  }
  // A refusal here sends nothing. It comes before the flag is raised, so this early return has
  // nothing to reset.
  if (const auto refusal = shiftPendingSyncRefusal(state_.activeShift, shiftId)) {
    setError(refusal);
    co_return FinanceOutcome::of(refusal);
  }
  shiftWriteRunning_ = true;
  QPointer<FinanceNotifier> self(this);
  const std::shared_ptr<FinanceRepository> repository = repository_;
  std::exception_ptr failure;
  // The starting value is never returned as a result: success overwrites it, and the failure path
  // does not read it.
  WriteStatus status = WriteStatus::posted;
  try {
    status = (co_await repository->closeShift(shiftId, std::move(notes), countedCash)).status;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return FinanceOutcome::of(failure);
  shiftWriteRunning_ = false;
  if (failure) {
    setError(failure);
    co_return FinanceOutcome::of(failure);
  }
  // The shift disappears from the state whether the close was posted or queued.
  setState(state_.copyWith({.success = financeSuccessText(status, finance_messages::shiftClosed),
                            .clearActiveShift = true,
                            .clearError = true}));
  co_return FinanceOutcome::done(status);
}

QCoro::Task<> FinanceNotifier::loadExpenses() {
  QPointer<FinanceNotifier> self(this);
  const std::shared_ptr<FinanceRepository> repository = repository_;
  std::exception_ptr failure;
  std::vector<ExpenseRecord> expenses;
  try {
    expenses = co_await repository->getExpenses();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Reported but not put into the state, so the screen keeps its previous list and any text
    // already shown, such as a success message.
    co_await reportError(u"loadExpenses failed"_s, failure);
    co_return;
  }
  if (!self) co_return;
  setState(state_.copyWith({.expenses = std::move(expenses)}));
}

QCoro::Task<FinanceOutcome> FinanceNotifier::logExpense(QString currency, QString description,
                                                        QString justification, Money amount) {
  QPointer<FinanceNotifier> self(this);
  const std::shared_ptr<FinanceRepository> repository = repository_;
  std::exception_ptr failure;
  Written<ExpenseRecord> logged;
  try {
    logged = co_await repository->logExpense(std::move(currency), std::move(description),
                                             std::move(justification), amount);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return FinanceOutcome::of(failure);
  if (failure) {
    setError(failure);
    co_return FinanceOutcome::of(failure);
  }
  std::vector<ExpenseRecord> expenses;
  expenses.reserve(state_.expenses.size() + 1);
  expenses.push_back(std::move(logged.value));
  // The existing list is read after the request, so the new expense goes in front of whatever has
  // been loaded by then.
  expenses.insert(expenses.end(), state_.expenses.begin(), state_.expenses.end());
  setState(state_.copyWith(
      {.expenses = std::move(expenses),
       .success = financeSuccessText(logged.status, finance_messages::expenseLogged),
       .clearError = true}));
  // Only logged.value was moved from; the status is still valid here.
  co_return FinanceOutcome::done(logged.status);
}

QCoro::Task<FinanceOutcome> FinanceNotifier::processExpense(qint64 expenseId, QString action) {
  QPointer<FinanceNotifier> self(this);
  const std::shared_ptr<FinanceRepository> repository = repository_;
  std::exception_ptr failure;
  // Looks for the expense in the current list. If expense 7 is there with pendingSync set, no
  // request is sent; an id that is not in the list counts as not pending and goes to the
  // repository.
  const bool pending =
      std::any_of(state_.expenses.begin(), state_.expenses.end(),
                  [expenseId](const auto& e) { return e.id == expenseId && e.pendingSync; });
  if (pending) {
    // Stored as a failure instead of returned, so the refusal gets the same prefix and the same
    // handling as an error from the repository.
    failure = std::make_exception_ptr(PendingSyncError(
        "The expense has a local id the server never saw", finance_texts::expensePendingSync));
  } else {
    try {
      co_await repository->processExpense(expenseId, std::move(action));
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!self) co_return FinanceOutcome::of(failure);
  if (failure) {
    setState(state_.copyWith(
        {.error = finance_messages::expenseProcessFailedPrefix + netErrorMessage(failure),
         .clearSuccess = true}));
    co_return FinanceOutcome::of(failure);
  }
  // The list is fetched again instead of being edited locally. loadExpenses absorbs a failed
  // fetch, so the outcome still describes the processing alone.
  co_await loadExpenses();
  co_return FinanceOutcome::done();
}

QCoro::Task<> FinanceNotifier::loadSurgeryCases() {
  QPointer<FinanceNotifier> self(this);
  const std::shared_ptr<FinanceRepository> repository = repository_;
  std::exception_ptr failure;
  std::vector<SurgeryCase> cases;
  try {
    cases = co_await repository->getSurgeryCases();
  } catch (...) {
    failure = std::current_exception();
  }
  // Follows the rule of loadExpenses: a failed load is reported and the cases already shown
  // remain.
  if (failure) {
    co_await reportError(u"loadSurgeryCases failed"_s, failure);
    co_return;
  }
  if (!self) co_return;
  setState(state_.copyWith({.surgeryCases = std::move(cases)}));
}

NotifierHolder<FinanceNotifier>& financeProvider() {
  static NotifierHolder<FinanceNotifier> holder([] {
    auto notifier = std::make_unique<FinanceNotifier>(serviceLocator().get<FinanceRepository>());
    // Nobody waits for this load, so it may outlive the notifier; the QPointer tests in the
    // coroutines let it finish without touching a destroyed object.
    fireAndForget(notifier->loadAll());
    return notifier;
  });
  return holder;
}

}  // namespace hc
