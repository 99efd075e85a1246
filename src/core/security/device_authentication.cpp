/*
 * Asks the one registered authenticator to confirm the user. promptDeviceAuthentication() lets its
 * errors through, while authenticateWithBiometrics() builds on it and turns a
 * DeviceAuthenticationError into false, so an action guarded by it stays blocked.
 */
#include "core/security/device_authentication.h"

#include "core/app_logger.h"
#include "core/error_reporter.h"

namespace hc {

namespace {
std::shared_ptr<DeviceAuthenticator>& registered() {
  static std::shared_ptr<DeviceAuthenticator> authenticator;
  return authenticator;
}
}  // namespace

// The base class is initialised first, so code is still intact when the message is composed and is
// moved only afterwards. Code "LockedOut" with message "try later" reads "LockedOut: try later".
DeviceAuthenticationError::DeviceAuthenticationError(QString code, const std::string& message)
    : std::runtime_error(code.toStdString() + ": " + message), code_(std::move(code)) {}

std::shared_ptr<DeviceAuthenticator> deviceAuthenticator() {
  return registered();
}

void setDeviceAuthenticator(std::shared_ptr<DeviceAuthenticator> authenticator) {
  registered() = std::move(authenticator);
}

QCoro::Task<bool> promptDeviceAuthentication(QString reason) {
  // Held for the whole prompt, so a replacement meanwhile cannot free it.
  std::shared_ptr<DeviceAuthenticator> authenticator = registered();
  if (!authenticator)
    throw DeviceAuthenticationError(device_auth_error::notAvailable,
                                    "no device authentication on this platform");
  co_return co_await authenticator->authenticate(std::move(reason));
}

QCoro::Task<bool> deviceSupportsAuthentication() {
  std::shared_ptr<DeviceAuthenticator> authenticator = registered();
  if (!authenticator) co_return false;
  co_return co_await authenticator->isSupported();
}

QCoro::Task<bool> authenticateWithBiometrics(QString reason) {
  // Filled in the handler and used after it, since co_await is not allowed inside a catch block.
  std::exception_ptr failure;
  QString code;
  try {
    co_return co_await promptDeviceAuthentication(std::move(reason));
  } catch (const DeviceAuthenticationError& e) {
    failure = std::current_exception();
    code = e.code();
  }
  // A process without a registered authenticator also ends here, as promptDeviceAuthentication()
  // throws notAvailable. "LockedOut", by contrast, goes on to reportError().
  if (code == device_auth_error::notAvailable || code == device_auth_error::notEnrolled) {
    logWarning(QStringLiteral("Security not enrolled or available."));
    co_return false;
  }
  co_await reportError(QStringLiteral("Auth error"), failure);
  co_return false;
}

}  // namespace hc
