/*
 * Builds the next board state by copying the current one and overwriting just the fields a change
 * carries, which leaves the original untouched.
 */
#include "features/inpatient/state/ipd_board_state.h"

namespace hc {

IpdBoardState IpdBoardState::copyWith(Changes changes) const {
  IpdBoardState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  // A present but empty list counts as a change and empties the old one.
  if (changes.beds) next.beds = std::move(*changes.beds);
  if (changes.wards) next.wards = std::move(*changes.wards);
  if (changes.erCases) next.erCases = std::move(*changes.erCases);
  if (changes.wardRounds) next.wardRounds = std::move(*changes.wardRounds);
  if (changes.errorMessage) next.errorMessage = std::move(changes.errorMessage);
  if (changes.successMessage) next.successMessage = std::move(changes.successMessage);
  if (changes.clearError) next.errorMessage.reset();
  if (changes.clearSuccess) next.successMessage.reset();
  return next;
}

}  // namespace hc
