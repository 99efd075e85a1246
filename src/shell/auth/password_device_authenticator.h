#pragma once
// The desktop's device authentication: the operating system offers
// applications no biometric or credential prompt of its own, so the
// signed-in user confirms themselves by typing their password again. The
// password is checked against the offline credential of the saved login name
// ("saved_username"); without a saved login name, or without a stored
// credential for it, the platform answers "NotEnrolled".
//
// The password is asked through a PasswordPrompt: a modal dialog in the
// application (ui/password_prompt_dialog.h), a double in tests. A wrong
// password is asked again, up to `maxAttempts` times in all; cancelling
// answers false. Neither the typed password nor the digest is logged.

#include "core/security/device_authentication.h"
#include "shell/auth/offline_credentials.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hc {

class SessionManager;

struct PasswordPromptRequest {
  QString reason;      // why the application asks (shown as the prompt's message)
  QString loginName;   // whose password is asked for
  bool retry = false;  // the previous password was wrong
};

// The typed password, or nullopt when the user cancelled.
using PasswordPrompt = std::function<QCoro::Task<std::optional<QString>>(PasswordPromptRequest)>;

class PasswordDeviceAuthenticator final : public DeviceAuthenticator {
 public:
  // `session` must outlive the authenticator.
  PasswordDeviceAuthenticator(SessionManager& session, OfflineCredentialStore credentials,
                              PasswordPrompt prompt, int maxAttempts = 3);

  QCoro::Task<bool> authenticate(QString reason) override;
  // True when the saved login name has an offline credential.
  QCoro::Task<bool> isSupported() override;

 private:
  QCoro::Task<std::optional<QString>> enrolledLoginName();

  SessionManager& session_;
  OfflineCredentialStore credentials_;
  PasswordPrompt prompt_;
  int maxAttempts_;
};

}  // namespace hc
