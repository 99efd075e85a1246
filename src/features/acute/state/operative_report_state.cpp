/*
 * Builds the next state of an operative report from a copy of the current one and a set of
 * changes, so the original stays untouched.
 */
#include "features/acute/state/operative_report_state.h"

namespace hc {

OperativeReportState OperativeReportState::copyWith(const Changes& changes) const {
  OperativeReportState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.isSubmitting) next.isSubmitting = *changes.isSubmitting;
  if (changes.clearReport) {
    next.report.reset();
  } else if (changes.report) {
    next.report = changes.report;
  }
  if (changes.implants) next.implants = *changes.implants;
  // The clearing stands before the two assignments below. A call that clears and also gives
  // errorMessage therefore ends with that new message alone.
  if (changes.clearMessages) {
    next.errorMessage.reset();
    next.successMessage.reset();
  }
  if (changes.errorMessage) next.errorMessage = changes.errorMessage;
  if (changes.successMessage) next.successMessage = changes.successMessage;
  if (changes.hasAnswered) next.hasAnswered = *changes.hasAnswered;
  if (changes.clearLoadError) {
    next.loadError.reset();
  } else if (changes.loadError) {
    next.loadError = changes.loadError;
  }
  return next;
}

}  // namespace hc
