#pragma once
// The device authentication gate: confirming the user before a sensitive
// write (admission, transfer, discharge, bedside vitals, medication,
// stock adjustment) and before the quick unlock of a saved session.
//
// The platform side is a DeviceAuthenticator registered once for the process
// (the shell registers the desktop's at start-up; tests register a double).
// Callers use the free functions:
//
//   if (!co_await authenticateWithBiometrics(QStringLiteral("Confirm the discharge")))
//     co_return;  // the write is blocked
//
// The prompt accepts the device credential as well as a biometric (biometrics
// are not required). Main thread only.

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace hc {

// Error codes a platform reports.
namespace device_auth_error {
inline const QString notAvailable = QStringLiteral("NotAvailable");
inline const QString notEnrolled = QStringLiteral("NotEnrolled");
inline const QString lockedOut = QStringLiteral("LockedOut");
inline const QString passcodeNotSet = QStringLiteral("PasscodeNotSet");
}  // namespace device_auth_error

// A failure reported by the platform's authentication, with its code.
class DeviceAuthenticationError : public std::runtime_error {
 public:
  DeviceAuthenticationError(QString code, const std::string& message);
  const QString& code() const { return code_; }

 private:
  QString code_;
};

class DeviceAuthenticator {
 public:
  virtual ~DeviceAuthenticator() = default;
  // Asks the user to confirm themselves, showing `reason`. True when
  // confirmed, false when the user failed or declined; a platform failure
  // throws DeviceAuthenticationError.
  virtual QCoro::Task<bool> authenticate(QString reason) = 0;
  // Whether the platform can authenticate the user at all.
  virtual QCoro::Task<bool> isSupported() = 0;
};

// The authenticator of this process; nullptr until one is registered.
std::shared_ptr<DeviceAuthenticator> deviceAuthenticator();
// Registers the process's authenticator (nullptr removes it).
void setDeviceAuthenticator(std::shared_ptr<DeviceAuthenticator> authenticator);

// The platform's answer for `reason`. Without a registered authenticator it
// throws DeviceAuthenticationError "NotAvailable".
QCoro::Task<bool> promptDeviceAuthentication(QString reason);
// Whether the platform supports authentication; false without an authenticator.
QCoro::Task<bool> deviceSupportsAuthentication();

// The gate: the answer of promptDeviceAuthentication. A platform error
// "NotAvailable" or "NotEnrolled" gives false with the warning "Security not
// enrolled or available."; any other code gives false after a report under
// "Auth error". Other failures reach the caller.
QCoro::Task<bool> authenticateWithBiometrics(QString reason);

}  // namespace hc
