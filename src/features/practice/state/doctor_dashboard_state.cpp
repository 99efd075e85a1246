/*
 * Makes each dashboard state out of an earlier one without touching it: the whole state is copied,
 * then the fields that the change set carries are moved in. The change set is taken by value, so
 * its lists can be moved rather than copied once more.
 */
#include "features/practice/state/doctor_dashboard_state.h"

#include <utility>

namespace hc {

namespace {

template <typename T>
void replace(T& field, std::optional<T>& given) {
  // An optional holding false or an empty list still counts as given, so a list can be emptied
  // this way.
  if (given) field = std::move(*given);
}

}  // namespace

DoctorDashboardState DoctorDashboardState::copyWith(Changes c) const {
  DoctorDashboardState next = *this;
  replace(next.isLoading, c.isLoading);
  replace(next.appointments, c.appointments);
  replace(next.dayStats, c.dayStats);
  replace(next.selectedDate, c.selectedDate);
  replace(next.incomingReferrals, c.incomingReferrals);
  replace(next.outgoingReferrals, c.outgoingReferrals);
  replace(next.medications, c.medications);
  replace(next.diagnoses, c.diagnoses);
  replace(next.labs, c.labs);
  replace(next.radiology, c.radiology);
  replace(next.procedures, c.procedures);
  replace(next.devices, c.devices);
  replace(next.instruments, c.instruments);
  replace(next.patientSearchResults, c.patientSearchResults);
  replace(next.isSearching, c.isSearching);
  replace(next.networkDoctors, c.networkDoctors);
  // These two fields are optionals themselves, so replace() could not deduce one T for both
  // arguments.
  if (c.errorMessage) next.errorMessage = std::move(c.errorMessage);
  if (c.successMessage) next.successMessage = std::move(c.successMessage);
  // The clear flags are applied after the texts, which is what lets them win.
  if (c.clearError) next.errorMessage.reset();
  if (c.clearSuccess) next.successMessage.reset();
  return next;
}

DoctorDashboardState DoctorDashboardState::initial(QDate today) {
  DoctorDashboardState state;
  state.selectedDate = today;
  return state;
}

}  // namespace hc
