#pragma once
// An authentication state that a test sets by hand; the router provider
// watches its change signal.

#include "shell/navigation/auth_redirect.h"

#include <QObject>

namespace hc::test {

class FakeAuthState : public QObject {
  Q_OBJECT
 public:
  AuthRedirectInput current;

  AuthRedirectSource source() {
    return [this] { return current; };
  }
  // Publishes a new state (an equal one too, as the notifier does).
  void publish(AuthRedirectInput next) {
    current = std::move(next);
    Q_EMIT changed();
  }

 Q_SIGNALS:
  void changed();
};

}  // namespace hc::test
