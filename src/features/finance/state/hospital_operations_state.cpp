/*
 * Builds each new state by copying the current one and applying only the changes given.
 */
#include "features/finance/state/hospital_operations_state.h"

#include "features/finance/state/state_copy.h"

namespace hc {

HospitalOperationsState HospitalOperationsState::copyWith(const Changes& changes) const {
  using finance_state::replaceIfGiven;
  using finance_state::replaceOrClear;
  HospitalOperationsState next = *this;
  replaceIfGiven(next.isLoading, changes.isLoading);
  replaceIfGiven(next.housekeepingTasks, changes.housekeepingTasks);
  // Assigned only when given, so copyWith cannot remove a board; a default-constructed state can.
  if (changes.otBoard) next.otBoard = changes.otBoard;
  replaceIfGiven(next.rcmClaims, changes.rcmClaims);
  replaceOrClear(next.message, changes.message, changes.clearMessage);
  return next;
}

}  // namespace hc
