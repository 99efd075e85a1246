/*
 * Builds each new TurnkeyState as a changed copy of the old one, which is left as it was.
 */
#include "features/partners/state/turnkey_state.h"

#include <utility>

namespace hc {

namespace {

template <typename T>
void turnkeyTakeIfGiven(T& field, std::optional<T>& given) {
  if (given) field = std::move(*given);
}

}  // namespace

TurnkeyState TurnkeyState::copyWith(Changes c) const {
  TurnkeyState next = *this;
  turnkeyTakeIfGiven(next.isLoading, c.isLoading);
  turnkeyTakeIfGiven(next.isSubmitting, c.isSubmitting);
  turnkeyTakeIfGiven(next.network, c.network);
  // Both sides are optional, so the test keeps an empty change from wiping the facility.
  if (c.facility) next.facility = std::move(c.facility);
  turnkeyTakeIfGiven(next.staff, c.staff);
  turnkeyTakeIfGiven(next.departments, c.departments);
  turnkeyTakeIfGiven(next.wards, c.wards);
  turnkeyTakeIfGiven(next.totalPatients, c.totalPatients);
  if (c.issuedCredentials) next.issuedCredentials = std::move(c.issuedCredentials);
  if (c.errorMessage) next.errorMessage = std::move(c.errorMessage);
  if (c.successMessage) next.successMessage = std::move(c.successMessage);
  // Runs after the assignments above, so a text given in the same call is dropped too.
  if (c.clearMessages) {
    next.errorMessage.reset();
    next.successMessage.reset();
  }
  if (c.clearCredentials) next.issuedCredentials.reset();
  return next;
}

}  // namespace hc
