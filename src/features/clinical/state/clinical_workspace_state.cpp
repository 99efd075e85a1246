/*
 * Makes the next workspace state from the current one and a set of changes. The current state is
 * copied whole, then each given change is moved over its field, and the clear flags are applied
 * last.
 */
#include "features/clinical/state/clinical_workspace_state.h"

#include <utility>

namespace hc {

namespace {

// An empty list or false counts as given: an empty `prescriptions` clears the list, while none
// keeps it.
template <typename T>
void replaceIfGiven(T& field, std::optional<T>& given) {
  if (given) field = std::move(*given);
}

// A JSON null given for a map counts as not given, like none.
void replaceMapIfGiven(std::optional<Json>& field, std::optional<Json>& given) {
  if (given && !given->is_null()) field = std::move(*given);
}

}  // namespace

ClinicalWorkspaceState ClinicalWorkspaceState::copyWith(Changes changes) const {
  ClinicalWorkspaceState next = *this;
  replaceIfGiven(next.isSaving, changes.isSaving);
  replaceMapIfGiven(next.record, changes.record);
  replaceIfGiven(next.recordFromCachedRow, changes.recordFromCachedRow);
  replaceMapIfGiven(next.patient, changes.patient);
  if (changes.vitals) next.vitals = std::move(changes.vitals);
  // `macros` is a plain Json rather than an optional, so a null is skipped here and the old map
  // stays.
  if (changes.macros && !changes.macros->is_null()) next.macros = std::move(*changes.macros);
  replaceIfGiven(next.prescriptions, changes.prescriptions);
  replaceIfGiven(next.labOrders, changes.labOrders);
  replaceIfGiven(next.radiologyOrders, changes.radiologyOrders);
  replaceIfGiven(next.procedures, changes.procedures);
  replaceIfGiven(next.deviceOrders, changes.deviceOrders);
  replaceIfGiven(next.referrals, changes.referrals);
  replaceIfGiven(next.pastRecords, changes.pastRecords);
  if (changes.errorMessage) next.errorMessage = std::move(changes.errorMessage);
  if (changes.successMessage) next.successMessage = std::move(changes.successMessage);
  // Must follow the two message assignments above, so that clearing wins over a text given in the
  // same copy.
  if (changes.clearError) next.errorMessage.reset();
  if (changes.clearSuccess) next.successMessage.reset();
  return next;
}

}  // namespace hc
