#pragma once
// A device authenticator that answers yes, no or a platform error code, and
// records the reasons it was asked with.

#include "core/security/device_authentication.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace hc::test {

class FakeDeviceAuthenticator final : public DeviceAuthenticator {
 public:
  enum class Answer { yes, no, platformError };

  QCoro::Task<bool> authenticate(QString reason) override {
    reasons << reason;
    if (answer == Answer::platformError)
      throw DeviceAuthenticationError(errorCode, "platform refused");
    co_return answer == Answer::yes;
  }
  QCoro::Task<bool> isSupported() override {
    if (supportCheckFails) throw std::runtime_error("support check broke");
    co_return supported;
  }

  Answer answer = Answer::yes;
  QString errorCode = device_auth_error::notEnrolled;
  bool supported = true;
  bool supportCheckFails = false;
  QStringList reasons;
};

// Registers an authenticator for the lifetime of the object.
class ScopedDeviceAuthenticator {
 public:
  explicit ScopedDeviceAuthenticator(std::shared_ptr<DeviceAuthenticator> authenticator)
      : previous_(deviceAuthenticator()) {
    setDeviceAuthenticator(std::move(authenticator));
  }
  ~ScopedDeviceAuthenticator() { setDeviceAuthenticator(previous_); }

 private:
  std::shared_ptr<DeviceAuthenticator> previous_;
};

}  // namespace hc::test
