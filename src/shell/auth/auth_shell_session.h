#pragma once
// The app shell's view of the authentication state: the signed-in user's
// profile fields it shows, and the sign-out it starts.

#include "shell/navigation/shell_session.h"

namespace hc {

class AuthNotifier;
struct UserProfile;

// The fields of `profile` that the shell reads.
ShellUser shellUserOf(const UserProfile& profile);

class AuthShellSession : public ShellSession {
  Q_OBJECT
 public:
  // `notifier` must outlive the session.
  explicit AuthShellSession(AuthNotifier& notifier, QObject* parent = nullptr);

  std::optional<ShellUser> user() const override;
  QCoro::Task<> logout() override;

 private:
  AuthNotifier& notifier_;
};

}  // namespace hc
