/*
 * Builds the next waterfall state from a full copy of the current one and the changes given.
 * Totals are not worked out here, so new splits need their totals passed with them.
 */
#include "features/finance/state/waterfall_state.h"

#include "features/finance/state/state_copy.h"

namespace hc {

WaterfallState WaterfallState::copyWith(const Changes& c) const {
  using namespace finance_state;
  WaterfallState next = *this;
  replaceIfGiven(next.isLoading, c.isLoading);
  replaceIfGiven(next.isSubmitting, c.isSubmitting);
  replaceIfGiven(next.splits, c.splits);
  replaceIfGiven(next.pendingTotal, c.pendingTotal);
  replaceIfGiven(next.settledTotal, c.settledTotal);
  replaceOrClear(next.error, c.error, c.clearError);
  replaceOrClear(next.success, c.success, c.clearSuccess);
  return next;
}

}  // namespace hc
