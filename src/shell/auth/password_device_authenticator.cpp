/*
 * Confirms the person at the machine by asking for the password and checking it against the stored
 * offline entry. Both public calls start with enrolledLoginName(), which accepts the saved login
 * name only if the credential store has an entry for it. authenticate() then alternates between
 * the prompt and verify() until one of them settles the answer.
 */
#include "shell/auth/password_device_authenticator.h"

#include "core/session_manager.h"

namespace hc {

// At least one attempt is granted: a maxAttempts of 0 or -2 becomes 1.
PasswordDeviceAuthenticator::PasswordDeviceAuthenticator(SessionManager& session,
                                                         OfflineCredentialStore credentials,
                                                         PasswordPrompt prompt, int maxAttempts)
    : session_(session),
      credentials_(std::move(credentials)),
      prompt_(std::move(prompt)),
      maxAttempts_(std::max(1, maxAttempts)) {}

QCoro::Task<std::optional<QString>> PasswordDeviceAuthenticator::enrolledLoginName() {
  const std::optional<QString> saved =
      co_await session_.storage().read(session_keys::savedUsername);
  if (!saved || saved->trimmed().isEmpty() || !credentials_.hasEntry(*saved))
    co_return std::nullopt;
  co_return saved;
}

QCoro::Task<bool> PasswordDeviceAuthenticator::isSupported() {
  const std::optional<QString> loginName = co_await enrolledLoginName();
  co_return loginName.has_value();
}

QCoro::Task<bool> PasswordDeviceAuthenticator::authenticate(QString reason) {
  const std::optional<QString> loginName = co_await enrolledLoginName();
  if (!loginName)
    throw DeviceAuthenticationError(device_auth_error::notEnrolled,
                                    "no stored credential for the saved login name");
  const PasswordPrompt prompt = prompt_;
  for (int attempt = 0; attempt < maxAttempts_; ++attempt) {
    // The retry flag is false in the first round only; three wrong passwords produce prompts with
    // false, true, true.
    const PasswordPromptRequest request{reason, *loginName, attempt > 0};
    const std::optional<QString> password = co_await prompt(request);
    if (!password) co_return false;
    if (credentials_.verify(*password, *loginName)) co_return true;
  }
  co_return false;
}

}  // namespace hc
