/*
 * Loads the surgical splits and settles them one by one, publishing each step as a new state.
 * Settlements of different splits may overlap: settling_ holds the ids under way, and isSubmitting
 * is worked out from it whenever one ends. After each co_await the coroutines check a QPointer
 * before they touch the notifier, and they hold their own share of the repository so that it lasts
 * until they finish.
 */
#include "features/finance/state/waterfall_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "features/finance/data/finance_ledger_repository.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace finance_messages {
QString allocationSettled(const WaterfallSplit& split) {
  return u"Allocation #%1 settled for %2."_s.arg(QString::number(split.id), payeeLabel(split));
}
}  // namespace finance_messages

WaterfallNotifier::WaterfallNotifier(std::shared_ptr<FinanceLedgerRepository> repository,
                                     QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

WaterfallNotifier::~WaterfallNotifier() = default;

void WaterfallNotifier::setState(WaterfallState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> WaterfallNotifier::loadSplits() {
  QPointer<WaterfallNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  setState(state_.copyWith({.isLoading = true, .clearError = true}));
  std::exception_ptr failure;
  std::vector<WaterfallSplit> splits;
  try {
    splits = co_await repository->fetchWaterfallSplits();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(u"Failed to load surgical waterfall allocations"_s, failure);
    if (self) setState(state_.copyWith({.isLoading = false, .error = netErrorMessage(failure)}));
    co_return;
  }
  if (!self) co_return;
  // Summed before the move below empties `splits`.
  const SplitTotals totals = splitTotals(splits);
  setState(state_.copyWith({.isLoading = false,
                            .splits = std::move(splits),
                            .pendingTotal = totals.pending,
                            .settledTotal = totals.settled}));
}

QCoro::Task<FinanceOutcome> WaterfallNotifier::settleSplit(qint64 splitId) {
  // Only the same split is refused; another id passes and runs alongside. The refusal changes
  // neither settling_ nor the state.
  if (settling_.contains(splitId)) {
    co_return FinanceOutcome::of(std::make_exception_ptr(SettlementRunningError()));
  }
  QPointer<WaterfallNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  // Entered before the first co_await, so a second call for this id already finds it. Both ways
  // out that still have a notifier erase it again; an id left behind would block its split and
  // keep isSubmitting true.
  settling_.insert(splitId);
  setState(state_.copyWith({.isSubmitting = true, .clearError = true, .clearSuccess = true}));

  std::exception_ptr failure;
  Written<WaterfallSplit> written;
  try {
    written = co_await repository->settleWaterfallSplit(splitId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(u"Failed to settle waterfall allocation"_s, failure);
    if (!self) co_return FinanceOutcome::of(failure);
    // Erased before setState, which reads settling_. With 7 and 9 under way, the end of 7 leaves
    // {9} and isSubmitting stays true; the end of 9 makes it false.
    settling_.erase(splitId);
    setState(
        state_.copyWith({.isSubmitting = !settling_.empty(), .error = netErrorMessage(failure)}));
    co_return FinanceOutcome::of(failure);
  }
  if (!self) co_return FinanceOutcome::done(written.status);
  settling_.erase(splitId);
  const WaterfallSplit& settled = written.value;
  // A split queued while the cache lacks it comes back as a stand-in without
  // its amount: the copy shown is marked settled instead.
  const bool standIn = isSettledSplitPlaceholder(settled);
  WaterfallSplit shown = settled;
  std::vector<WaterfallSplit> splits = state_.splits;
  for (WaterfallSplit& split : splits) {
    if (split.id != splitId) continue;
    if (standIn) {
      split.isSettled = true;
      split.settlementDate = settled.settlementDate;
    } else {
      split = settled;
    }
    shown = split;
  }
  // Summed over the updated copy, so the settled amount moves from pending to settled in the same
  // change as the list.
  const SplitTotals totals = splitTotals(splits);
  setState(state_.copyWith(
      {.isSubmitting = !settling_.empty(),
       .splits = std::move(splits),
       .pendingTotal = totals.pending,
       .settledTotal = totals.settled,
       .success = financeSuccessText(written.status, finance_messages::allocationSettled(shown))}));
  co_return FinanceOutcome::done(written.status);
}

LifelongNotifierHolder<WaterfallNotifier>& waterfallProvider() {
  static LifelongNotifierHolder<WaterfallNotifier> holder([] {
    auto notifier =
        std::make_unique<WaterfallNotifier>(serviceLocator().get<FinanceLedgerRepository>());
    fireAndForget(notifier->loadSplits());
    return notifier;
  });
  return holder;
}

}  // namespace hc
