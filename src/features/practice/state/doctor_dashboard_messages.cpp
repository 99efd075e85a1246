// The screens' acknowledgement of DoctorDashboardNotifier's texts.

#include "features/practice/state/doctor_dashboard_notifier.h"

namespace hc {

// Clears the error only if it is still the text the screen showed, so acknowledging an old message
// cannot erase a newer one.
void DoctorDashboardNotifier::clearErrorMessage(const QString& shown) {
  if (state_.errorMessage != shown) return;
  setState(state_.copyWith({.clearError = true}));
}

// The same guard for success texts.
void DoctorDashboardNotifier::clearSuccessMessage(const QString& shown) {
  if (state_.successMessage != shown) return;
  setState(state_.copyWith({.clearSuccess = true}));
}

}  // namespace hc
