#pragma once
// CashierShiftsNotifier: the drawer balancing of the cashier's shift, over
// FinanceRepository (the shift) and FinanceLedgerRepository (the
// reconciliation), holding CashierShiftState. The shift reconcile screen and
// the financial command hub watch it; every cash dialog calls
// loadActiveShift() after a movement, so the expected cash follows the
// drawer.
//
//   CashierShiftsNotifier& shifts = cashierShiftsProvider().get();
//   connect(&shifts, &CashierShiftsNotifier::stateChanged, this, &Screen::render);
//   fireAndForget(shifts.loadActiveShift());                  // after a cash movement
//
// cashierShiftsProvider() creates it on first use with the locator's
// repositories, starts loadActiveShift(), and keeps it for the rest of the
// run: a later visit shows the figures it holds until something reloads them.
//
//   loadActiveShift   isLoading, error cleared. No shift: activeShift goes,
//                     the figures stay. A shift: startingCash and
//                     totalCollected from its "starting_cash" and
//                     "total_collected" (numbers or numeric texts, 0 when
//                     missing or unreadable), expectedCash their sum,
//                     variance 0, balanced; countedCash stays. A failure (the
//                     cache cannot be read) is reported ("Failed to fetch
//                     active cashier shift") and kept as error.
//   setCountedCash    countedCash, variance = counted - expected, isBalanced
//                     = |variance| < 0.01 (0.01 itself is not balanced).
//   reconcileAndClose isSubmitting, both texts cleared, the counted cash
//                     applied; then the ledger call. Success: the answer as
//                     lastReconciliation, activeShift cleared (and the cached
//                     shift dropped), success "Shift #<id> balanced and closed
//                     successfully." (the shared queued text while queued).
//                     Failure: reported ("Failed to reconcile
//                     and close shift"), kept as error; the shift and the last
//                     reconciliation stay. A shift is reconciled whatever its
//                     variance: the server books any overage or shortage.
// A reconciliation while one runs is refused at once, and so is one of a
// shift that this client opened offline and the server has not confirmed.
//
// No operation throws. Error texts are the shared error mapper's, in
// Arabic. Main thread only.

#include "core/money.h"
#include "core/notifier_holders.h"
#include "features/finance/state/cashier_shift_state.h"
#include "features/finance/state/finance_outcome.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class FinanceLedgerRepository;
class FinanceRepository;

namespace finance_messages {
// "Shift #<id> balanced and closed successfully."
QString shiftReconciled(qint64 shiftId);
}  // namespace finance_messages

class CashierShiftsNotifier : public QObject {
  Q_OBJECT
 public:
  CashierShiftsNotifier(std::shared_ptr<FinanceLedgerRepository> ledger,
                        std::shared_ptr<FinanceRepository> finance, QObject* parent = nullptr);
  ~CashierShiftsNotifier() override;

  const CashierShiftState& state() const { return state_; }

  QCoro::Task<> loadActiveShift();
  void setCountedCash(Money countedCash);
  // Converts to true on success.
  QCoro::Task<FinanceOutcome> reconcileAndClose(qint64 shiftId, QString notes, Money countedCash);

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::CashierShiftState& state);

 private:
  void setState(CashierShiftState next);

  std::shared_ptr<FinanceLedgerRepository> ledger_;
  std::shared_ptr<FinanceRepository> finance_;
  CashierShiftState state_;
};

// The holder of the cashier-shift notifier (see above).
LifelongNotifierHolder<CashierShiftsNotifier>& cashierShiftsProvider();

}  // namespace hc
