/*
 * Derives the next portal state from a copy of the current one, overwriting only the fields a
 * change carries.
 */
#include "features/patient/state/patient_portal_state.h"

namespace hc {

PatientPortalState PatientPortalState::copyWith(Changes changes) const {
  PatientPortalState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.isUploading) next.isUploading = *changes.isUploading;
  if (changes.isLoadingDoctors) next.isLoadingDoctors = *changes.isLoadingDoctors;
  // An empty optional means "no change", so a record once set can be replaced but not removed this
  // way.
  if (changes.healthRecord) next.healthRecord = std::move(changes.healthRecord);
  if (changes.doctors) next.doctors = std::move(*changes.doctors);
  if (changes.availableSlots) next.availableSlots = std::move(*changes.availableSlots);
  // The flag exists because an empty message cannot ask for removal.
  if (changes.clearMessage) {
    next.message.reset();
  } else if (changes.message) {
    next.message = std::move(changes.message);
  }
  if (changes.clearUploadError) {
    next.uploadError.reset();
  } else if (changes.uploadError) {
    next.uploadError = std::move(changes.uploadError);
  }
  return next;
}

}  // namespace hc
