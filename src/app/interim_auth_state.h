#pragma once
// The authentication state while this build has no sign-in: nobody is signed
// in and the state never changes. The composition root replaces it with the
// auth notifier once sign-in is part of the build.

#include "shell/navigation/auth_redirect.h"

#include <QObject>

namespace hc {

class InterimAuthState : public QObject {
  Q_OBJECT
 public:
  AuthRedirectInput current() const { return {}; }

 Q_SIGNALS:
  void stateChanged();
};

}  // namespace hc
