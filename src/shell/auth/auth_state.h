#pragma once
// Who is signed in, and whether a sign-in is under way.

#include "shell/auth/user_profile.h"
#include "shell/navigation/auth_redirect.h"

#include <QString>

#include <optional>

namespace hc {

struct AuthState {
  bool isLoading = false;                       // a sign-in, unlock or logout is running
  std::optional<UserProfile> user;              // the signed-in user, when known
  std::optional<QString> errorMessage;          // the last failure's text, for the screen
  bool isAuthenticated = false;                 // a session is in place
  bool needsRegistrationCompletion = false;     // a Google sign-up still needs phone and role
  std::optional<QString> pendingGoogleIdToken;  // kept for that completion (a secret)

  // The fields to change; an absent one keeps its value. clearError drops the
  // error text whatever errorMessage says.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<UserProfile> user{};
    std::optional<QString> errorMessage{};
    std::optional<bool> isAuthenticated{};
    std::optional<bool> needsRegistrationCompletion{};
    std::optional<QString> pendingGoogleIdToken{};
    bool clearError = false;
  };

  //   state.copyWith({.isLoading = true, .clearError = true})
  AuthState copyWith(const Changes& changes) const;

  // isLoading, isAuthenticated and needsRegistrationCompletion false; the rest absent.
  static AuthState signedOut() { return AuthState{}; }

  bool operator==(const AuthState&) const = default;
};

// What the router's redirects read: {isAuthenticated, the user's role or ""}.
AuthRedirectInput authRedirectInput(const AuthState& state);

}  // namespace hc
