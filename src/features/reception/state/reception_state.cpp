/*
 * Makes each new desk state from a copy of the old one, moving in the values the change gives.
 */
#include "features/reception/state/reception_state.h"

#include <utility>

namespace hc {

namespace {

template <typename T>
void replaceGiven(T& field, std::optional<T>& given) {
  if (given) field = std::move(*given);
}

}  // namespace

ReceptionState ReceptionState::copyWith(Changes c) const {
  ReceptionState next = *this;
  replaceGiven(next.isLoading, c.isLoading);
  replaceGiven(next.waiting, c.waiting);
  replaceGiven(next.current, c.current);
  replaceGiven(next.total, c.total);
  // The field is itself optional, so replaceGiven() cannot deduce one type for both arguments.
  if (c.activeShift) next.activeShift = std::move(c.activeShift);
  replaceGiven(next.searchResults, c.searchResults);
  replaceGiven(next.queuedPatientIds, c.queuedPatientIds);
  replaceGiven(next.doctors, c.doctors);
  replaceGiven(next.pendingTasks, c.pendingTasks);
  if (c.selectedDoctorId) next.selectedDoctorId = c.selectedDoctorId;
  replaceGiven(next.isSearching, c.isSearching);
  // Assigned even when absent, which drops the old error.
  next.error = std::move(c.error);
  // The flags come last, so they win over values given above.
  if (c.clearActiveShift) next.activeShift.reset();
  if (c.clearSelectedDoctor) next.selectedDoctorId.reset();
  return next;
}

}  // namespace hc
