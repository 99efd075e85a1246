/*
 * Derives the next authentication state from a partial change and reduces a state to what the
 * redirects read.
 */
#include "shell/auth/auth_state.h"

namespace hc {

AuthState AuthState::copyWith(const Changes& c) const {
  AuthState next = *this;
  if (c.isLoading) next.isLoading = *c.isLoading;
  // Absent means keep, so a copy cannot drop the user or the pending token; signedOut() starts
  // without them.
  if (c.user) next.user = c.user;
  if (c.errorMessage) next.errorMessage = c.errorMessage;
  if (c.clearError) next.errorMessage.reset();
  if (c.isAuthenticated) next.isAuthenticated = *c.isAuthenticated;
  if (c.needsRegistrationCompletion)
    next.needsRegistrationCompletion = *c.needsRegistrationCompletion;
  if (c.pendingGoogleIdToken) next.pendingGoogleIdToken = c.pendingGoogleIdToken;
  return next;
}

AuthRedirectInput authRedirectInput(const AuthState& state) {
  return {state.isAuthenticated, state.user ? state.user->role : QString()};
}

}  // namespace hc
