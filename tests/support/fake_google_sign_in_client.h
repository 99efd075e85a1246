#pragma once
// A Google sign-in that gives a set account, nothing (the user cancelled) or
// a failure.

#include "shell/auth/google_sign_in_client.h"

#include <exception>

namespace hc::test {

class FakeGoogleSignInClient final : public GoogleSignInClient {
 public:
  QCoro::Task<std::optional<GoogleAccount>> signIn() override {
    ++signInCalls;
    if (failure) std::rethrow_exception(failure);
    co_return account;
  }
  QCoro::Task<> signOut() override {
    ++signOutCalls;
    if (signOutFailure) std::rethrow_exception(signOutFailure);
    co_return;
  }

  std::optional<GoogleAccount> account;  // nullopt: the user cancels
  std::exception_ptr failure;
  std::exception_ptr signOutFailure;
  int signInCalls = 0;
  int signOutCalls = 0;
};

}  // namespace hc::test
