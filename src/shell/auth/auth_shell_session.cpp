/*
 * Adapts the authentication notifier to the shell: reads go to the notifier's current state, so no
 * copy is kept here that could go stale.
 */
#include "shell/auth/auth_shell_session.h"

#include "shell/auth/auth_notifier.h"

namespace hc {

ShellUser shellUserOf(const UserProfile& profile) {
  return ShellUser{profile.fullName, profile.role, profile.clinicId.value_or(QString()),
                   profile.facilityType.value_or(QString())};
}

AuthShellSession::AuthShellSession(AuthNotifier& notifier, QObject* parent)
    : ShellSession(parent), notifier_(notifier) {
  // Loading and error changes are passed on too, so changed() does not imply that user() differs.
  connect(&notifier_, &AuthNotifier::stateChanged, this, [this] { Q_EMIT changed(); });
}

std::optional<ShellUser> AuthShellSession::user() const {
  const auto& user = notifier_.state().user;
  if (!user) return std::nullopt;
  return shellUserOf(*user);
}

QCoro::Task<> AuthShellSession::logout() {
  co_await notifier_.logout();
}

}  // namespace hc
