/*
 * Derives the next team state from a full copy of the current one, leaving the original unchanged.
 */
#include "features/practice/state/my_team_state.h"

namespace hc {

MyTeamState MyTeamState::copyWith(Changes changes) const {
  MyTeamState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.staff) next.staff = std::move(*changes.staff);
  if (changes.clear) {
    next.errorText.reset();
    next.successText.reset();
    next.lastCredentials.reset();
    // Returning here makes clear win over texts and credentials given with it, while isLoading and
    // staff have already been applied.
    return next;
  }
  if (changes.errorText) next.errorText = std::move(changes.errorText);
  if (changes.successText) next.successText = std::move(changes.successText);
  if (changes.lastCredentials) next.lastCredentials = std::move(changes.lastCredentials);
  return next;
}

}  // namespace hc
