#pragma once
// Signing in with a Google account: the platform service behind the "Sign in
// with Google" button. The desktop's is DesktopGoogleSignInClient; tests use a
// double.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hc {

struct GoogleAccount {
  QString email;                   // as the ID token states it; may be empty
  std::optional<QString> idToken;  // the OpenID Connect ID token (a secret)
};

class GoogleSignInClient {
 public:
  virtual ~GoogleSignInClient() = default;
  // The signed-in account, or nullopt when the user cancelled. Other failures
  // throw.
  virtual QCoro::Task<std::optional<GoogleAccount>> signIn() = 0;
  // Forgets the account of the last sign-in.
  virtual QCoro::Task<> signOut() = 0;
};

}  // namespace hc
