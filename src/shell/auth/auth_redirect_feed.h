#pragma once
// What the router follows of the authentication state: whether someone is
// signed in and their role. A sign-in in progress or a failure text changes
// neither, so the page the user is on (with what they typed) stays; only a
// change of these two rebuilds the router.

#include "shell/navigation/auth_redirect.h"

#include <QObject>

namespace hc {

class AuthNotifier;

class AuthRedirectFeed : public QObject {
  Q_OBJECT
 public:
  // `notifier` must outlive the feed.
  explicit AuthRedirectFeed(AuthNotifier& notifier, QObject* parent = nullptr);

  const AuthRedirectInput& current() const { return current_; }

 Q_SIGNALS:
  // After every change of current().
  void changed();

 private:
  AuthRedirectInput current_;
};

}  // namespace hc
