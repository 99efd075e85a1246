/*
 * Loads the cashier's active shift, compares the counted cash with it and closes the shift,
 * announcing each new state through setState. Loading sets the expectedCash that setCountedCash
 * measures against, so a count is only as current as the last load. The notifier may be destroyed
 * while a coroutine waits, so both coroutines hold their repositories themselves and check a
 * QPointer before touching members again.
 */
#include "features/finance/state/cashier_shifts_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/data/finance_ledger_repository.h"
#include "features/finance/data/finance_records.h"
#include "features/finance/data/finance_repository.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace finance_messages {
QString shiftReconciled(qint64 shiftId) {
  return u"Shift #%1 balanced and closed successfully."_s.arg(shiftId);
}
}  // namespace finance_messages

CashierShiftsNotifier::CashierShiftsNotifier(std::shared_ptr<FinanceLedgerRepository> ledger,
                                             std::shared_ptr<FinanceRepository> finance,
                                             QObject* parent)
    : QObject(parent), ledger_(std::move(ledger)), finance_(std::move(finance)) {}

CashierShiftsNotifier::~CashierShiftsNotifier() = default;

void CashierShiftsNotifier::setState(CashierShiftState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> CashierShiftsNotifier::loadActiveShift() {
  QPointer<CashierShiftsNotifier> self(this);
  const std::shared_ptr<FinanceRepository> finance = finance_;
  setState(state_.copyWith({.isLoading = true, .clearError = true}));
  std::exception_ptr failure;
  std::optional<Json> shift;
  try {
    shift = co_await finance->getActiveShift();
  } catch (...) {
    // C++ does not allow co_await inside a catch block, so the exception is kept here and reported
    // after it.
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(u"Failed to fetch active cashier shift"_s, failure);
    if (!self) co_return;
    setState(state_.copyWith({.isLoading = false, .error = netErrorMessage(failure)}));
    co_return;
  }
  if (!self) co_return;
  if (!shift) {
    setState(state_.copyWith({.isLoading = false, .clearActiveShift = true}));
    co_return;
  }
  // Both amounts are read before the shift is moved into the state below. 500 at the start and
  // 1200 collected give an expected 1700.
  const Money starting = Money::fromJsonOrZero(member(*shift, "starting_cash"));
  const Money collected = Money::fromJsonOrZero(member(*shift, "total_collected"));
  setState(state_.copyWith({.isLoading = false,
                            .activeShift = std::move(shift),
                            .startingCash = starting,
                            .totalCollected = collected,
                            .expectedCash = starting + collected,
                            .variance = Money(),
                            .isBalanced = true}));
}

void CashierShiftsNotifier::setCountedCash(Money countedCash) {
  // The absolute value treats shortage and overage alike: 1699.99 counted against 1700 gives
  // -0.01, whose size is not under 0.01, so the drawer is not balanced.
  const Money variance = countedCash - state_.expectedCash;
  setState(state_.copyWith(
      {.countedCash = countedCash, .variance = variance, .isBalanced = variance.abs() < kCent}));
}

QCoro::Task<FinanceOutcome> CashierShiftsNotifier::reconcileAndClose(qint64 shiftId, QString notes,
                                                                     Money countedCash) {
  // Returns without changing the state, so the running reconciliation keeps its flag and texts.
  if (state_.isSubmitting) {
    co_return FinanceOutcome::of(std::make_exception_ptr(ShiftWriteRunningError()));
  }
  // Checked before isSubmitting is set, so this early return leaves no flag behind to reset.
  if (const auto refusal = shiftPendingSyncRefusal(state_.activeShift, shiftId)) {
    setState(state_.copyWith({.error = netErrorMessage(refusal), .clearSuccess = true}));
    co_return FinanceOutcome::of(refusal);
  }
  QPointer<CashierShiftsNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> ledger = ledger_;
  const std::shared_ptr<FinanceRepository> finance = finance_;
  setState(state_.copyWith({.isSubmitting = true, .clearError = true, .clearSuccess = true}));
  // Applied before the ledger call, so the variance on display belongs to the amount being sent,
  // and it stays after a failure.
  setCountedCash(countedCash);

  std::exception_ptr failure;
  Written<Json> answer;
  try {
    answer = co_await ledger->reconcileShift(shiftId, std::move(notes), countedCash);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(u"Failed to reconcile and close shift"_s, failure);
    if (!self) co_return FinanceOutcome::of(failure);
    setState(state_.copyWith({.isSubmitting = false, .error = netErrorMessage(failure)}));
    co_return FinanceOutcome::of(failure);
  }
  // Comes before the check of self: the reconciliation has gone through, so the cached shift has
  // to go even if the notifier no longer exists.
  finance->forgetShift(shiftId);
  if (!self) co_return FinanceOutcome::done(answer.status);
  // Only the value is moved out of the answer; its status is still needed for the success text and
  // the result.
  setState(state_.copyWith(
      {.isSubmitting = false,
       .lastReconciliation = std::move(answer.value),
       .success = financeSuccessText(answer.status, finance_messages::shiftReconciled(shiftId)),
       .clearActiveShift = true}));
  co_return FinanceOutcome::done(answer.status);
}

LifelongNotifierHolder<CashierShiftsNotifier>& cashierShiftsProvider() {
  static LifelongNotifierHolder<CashierShiftsNotifier> holder([] {
    auto notifier = std::make_unique<CashierShiftsNotifier>(
        serviceLocator().get<FinanceLedgerRepository>(), serviceLocator().get<FinanceRepository>());
    // The load starts before the holder owns the notifier. That works because the coroutine
    // follows the object itself, which stays in place when the unique_ptr is handed over.
    fireAndForget(notifier->loadActiveShift());
    return notifier;
  });
  return holder;
}

}  // namespace hc
