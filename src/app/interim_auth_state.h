#pragma once
// The authentication state while this build has no sign-in: nobody is signed
// in and the state never changes. The composition root replaces it with the
// auth notifier once sign-in is part of the build.

#include "shell/navigation/auth_redirect.h"
#include "shell/navigation/shell_session.h"

#include <QObject>

namespace hc {

class InterimAuthState : public QObject {
  Q_OBJECT
 public:
  AuthRedirectInput current() const { return {}; }

 Q_SIGNALS:
  void stateChanged();
};

// What the app shell reads of the same state: nobody is signed in, and
// signing out has nothing to do on the server.
class InterimShellSession : public ShellSession {
  Q_OBJECT
 public:
  std::optional<ShellUser> user() const override { return std::nullopt; }
  QCoro::Task<> logout() override { co_return; }
};

}  // namespace hc
