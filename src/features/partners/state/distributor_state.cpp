/*
 * Builds the next board state from the current one and a set of optional changes. The current
 * state is copied, given values are moved over the copy, and the clear flags are applied last.
 */
#include "features/partners/state/distributor_state.h"

#include <utility>

namespace hc {

namespace {

// For fields that are not optional themselves. The agreement, the tree and the two texts are
// optional in the state too, so T could not be deduced and copyWith assigns them directly.
template <typename T>
void distributorTakeIfGiven(T& field, std::optional<T>& given) {
  if (given) field = std::move(*given);
}

}  // namespace

DistributorState DistributorState::copyWith(Changes c) const {
  DistributorState next = *this;
  distributorTakeIfGiven(next.isLoading, c.isLoading);
  distributorTakeIfGiven(next.isSubmitting, c.isSubmitting);
  if (c.agreement) next.agreement = std::move(c.agreement);
  distributorTakeIfGiven(next.clinics, c.clinics);
  distributorTakeIfGiven(next.suppliers, c.suppliers);
  distributorTakeIfGiven(next.payoutsLedger, c.payoutsLedger);
  if (c.endlessTree) next.endlessTree = std::move(c.endlessTree);
  distributorTakeIfGiven(next.saasComm, c.saasComm);
  distributorTakeIfGiven(next.posComm, c.posComm);
  distributorTakeIfGiven(next.supComm, c.supComm);
  distributorTakeIfGiven(next.grossCommission, c.grossCommission);
  distributorTakeIfGiven(next.pendingPayoutTotal, c.pendingPayoutTotal);
  distributorTakeIfGiven(next.availableBalance, c.availableBalance);
  if (c.errorMessage) next.errorMessage = std::move(c.errorMessage);
  if (c.successMessage) next.successMessage = std::move(c.successMessage);
  // Coming after the assignments makes a clear win: errorMessage "x" with clearError gives none.
  // An absent text means "keep", so the flags are the way to empty one.
  if (c.clearError) next.errorMessage.reset();
  if (c.clearSuccess) next.successMessage.reset();
  return next;
}

}  // namespace hc
