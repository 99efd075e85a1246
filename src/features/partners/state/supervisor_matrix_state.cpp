/*
 * Derives the supervisor's next state from a copy of the present one: given values go in first,
 * then the clear flags remove theirs.
 */
#include "features/partners/state/supervisor_matrix_state.h"

#include <utility>

namespace hc {

SupervisorMatrixState SupervisorMatrixState::copyWith(Changes c) const {
  SupervisorMatrixState next = *this;
  if (c.isLoading) next.isLoading = *c.isLoading;
  if (c.isSubmitting) next.isSubmitting = *c.isSubmitting;
  // Assigned as a whole optional; an absent one is skipped, so only the clear flags can empty a
  // field.
  if (c.matrix) next.matrix = std::move(c.matrix);
  if (c.rootTree) next.rootTree = std::move(c.rootTree);
  if (c.credentials) next.credentials = std::move(c.credentials);
  if (c.errorMessage) next.errorMessage = std::move(c.errorMessage);
  if (c.successMessage) next.successMessage = std::move(c.successMessage);
  if (c.clearMessages) {
    next.errorMessage.reset();
    next.successMessage.reset();
  }
  if (c.clearCredentials) next.credentials.reset();
  return next;
}

}  // namespace hc
