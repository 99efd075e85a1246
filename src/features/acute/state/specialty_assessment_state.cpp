/*
 * Derives a new assessment state from the current one and the given changes, without altering the
 * current one.
 */
#include "features/acute/state/specialty_assessment_state.h"

namespace hc {

SpecialtyAssessmentState SpecialtyAssessmentState::copyWith(const Changes& changes) const {
  SpecialtyAssessmentState next = *this;
  if (changes.loading) next.loading = *changes.loading;
  if (changes.saving) next.saving = *changes.saving;
  if (changes.specialty) next.specialty = *changes.specialty;
  if (changes.data) next.data = *changes.data;
  if (changes.errorText) next.errorText = changes.errorText;
  if (changes.successText) next.successText = changes.successText;
  // This must stay last: moved above the two message assignments, it would let a text given with
  // the flag survive.
  if (changes.clearMessages) {
    next.errorText.reset();
    next.successText.reset();
  }
  return next;
}

}  // namespace hc
