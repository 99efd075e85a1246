/*
 * Builds the next cashier shift state from a copy of the current one. No figure is recalculated,
 * so a caller that changes expectedCash or countedCash has to pass the matching variance and
 * isBalanced as well.
 */
#include "features/finance/state/cashier_shift_state.h"

#include "features/finance/state/state_copy.h"

namespace hc {

CashierShiftState CashierShiftState::copyWith(const Changes& c) const {
  using namespace finance_state;
  CashierShiftState next = *this;
  replaceIfGiven(next.isLoading, c.isLoading);
  replaceIfGiven(next.isSubmitting, c.isSubmitting);
  replaceOrClear(next.activeShift, c.activeShift, c.clearActiveShift);
  replaceIfGiven(next.startingCash, c.startingCash);
  replaceIfGiven(next.totalCollected, c.totalCollected);
  replaceIfGiven(next.expectedCash, c.expectedCash);
  replaceIfGiven(next.countedCash, c.countedCash);
  replaceIfGiven(next.variance, c.variance);
  replaceIfGiven(next.isBalanced, c.isBalanced);
  // There is no clear flag here: a reconciliation can be replaced but not emptied.
  replaceOrClear(next.lastReconciliation, c.lastReconciliation, false);
  replaceOrClear(next.error, c.error, c.clearError);
  replaceOrClear(next.success, c.success, c.clearSuccess);
  return next;
}

}  // namespace hc
