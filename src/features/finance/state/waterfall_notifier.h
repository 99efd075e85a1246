#pragma once
// WaterfallNotifier: the surgical revenue splits over
// FinanceLedgerRepository, holding WaterfallState. The waterfall screen
// settles splits through it; the CFO hub and the commission payout dialog
// reload it.
//
//   WaterfallNotifier& waterfall = waterfallProvider().get();
//   connect(&waterfall, &WaterfallNotifier::stateChanged, this, &Screen::render);
//
// waterfallProvider() creates it on first use with the locator's repository,
// starts loadSplits(), and keeps it for the rest of the run.
//
//   loadSplits   isLoading, error cleared; the splits with their pending and
//                settled totals in one change. A failure (the cache cannot be
//                read) is reported ("Failed to load surgical waterfall
//                allocations") and kept as error; the list stays.
//   settleSplit  isSubmitting, both texts cleared; every split with that id
//                is replaced by the answered one (or, when the answer is the
//                repository's stand-in for a split it had not cached, marked
//                settled), the totals are summed again, success
//                "Allocation #<id> settled for <payee>." (the shared queued
//                text while the settlement waits in the outbox). A
//                failure is reported ("Failed to settle waterfall
//                allocation") and kept as error; the list stays. A second
//                settlement of a split while one runs is refused at once and
//                changes nothing. isSubmitting holds while any settlement
//                runs.
//
// No operation throws. Error texts are the shared error mapper's, in Arabic.
// Main thread only; coroutines stop touching the notifier once it is gone.

#include "core/bilingual.h"
#include "core/errors.h"
#include "core/notifier_holders.h"
#include "features/finance/state/finance_outcome.h"
#include "features/finance/state/waterfall_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <set>

namespace hc {

class FinanceLedgerRepository;

namespace finance_texts {
inline const Bilingual settlementRunning{
    QStringLiteral("تسوية هذه الحصة قيد التنفيذ. انتظر حتى تكتمل."),
    QStringLiteral("This allocation is already being settled. Wait for it to finish.")};
}  // namespace finance_texts

namespace finance_messages {
// "Allocation #<id> settled for <payee>."
QString allocationSettled(const WaterfallSplit& split);
}  // namespace finance_messages

// A settlement of a split whose settlement still runs: nothing is sent.
class SettlementRunningError : public UserFacingError {
 public:
  SettlementRunningError()
      : UserFacingError("The allocation is already being settled",
                        finance_texts::settlementRunning) {}
};

class WaterfallNotifier : public QObject {
  Q_OBJECT
 public:
  explicit WaterfallNotifier(std::shared_ptr<FinanceLedgerRepository> repository,
                             QObject* parent = nullptr);
  ~WaterfallNotifier() override;

  const WaterfallState& state() const { return state_; }

  QCoro::Task<> loadSplits();
  // Converts to true when settled or queued.
  QCoro::Task<FinanceOutcome> settleSplit(qint64 splitId);

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::WaterfallState& state);

 private:
  void setState(WaterfallState next);

  std::shared_ptr<FinanceLedgerRepository> repository_;
  WaterfallState state_;
  std::set<qint64> settling_;  // the splits whose settlement runs
};

// The holder of the waterfall's notifier (see above).
LifelongNotifierHolder<WaterfallNotifier>& waterfallProvider();

}  // namespace hc
