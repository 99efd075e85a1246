/*
 * Builds the next state on a copy of the current one, so the object it is called on stays
 * unchanged and fields absent from the change carry over.
 */
#include "features/finance/state/finance_state.h"

#include "features/finance/state/state_copy.h"

namespace hc {

FinanceState FinanceState::copyWith(const Changes& c) const {
  using namespace finance_state;
  FinanceState next = *this;
  replaceIfGiven(next.isLoading, c.isLoading);
  replaceIfGiven(next.expenses, c.expenses);
  replaceIfGiven(next.surgeryCases, c.surgeryCases);
  replaceOrClear(next.activeShift, c.activeShift, c.clearActiveShift);
  replaceOrClear(next.error, c.error, c.clearError);
  replaceOrClear(next.success, c.success, c.clearSuccess);
  return next;
}

}  // namespace hc
