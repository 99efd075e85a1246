/*
 * Reduces the notifier's state to its redirect input and keeps the last one, so that stateChanged
 * is passed on as changed() only when that input differs.
 */
#include "shell/auth/auth_redirect_feed.h"

#include "shell/auth/auth_notifier.h"
#include "shell/auth/auth_state.h"

namespace hc {

AuthRedirectFeed::AuthRedirectFeed(AuthNotifier& notifier, QObject* parent)
    : QObject(parent), current_(authRedirectInput(notifier.state())) {
  connect(&notifier, &AuthNotifier::stateChanged, this, [this](const AuthState& state) {
    AuthRedirectInput next = authRedirectInput(state);
    if (next == current_) return;
    current_ = std::move(next);
    Q_EMIT changed();
  });
}

}  // namespace hc
