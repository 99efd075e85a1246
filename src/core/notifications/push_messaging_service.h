#pragma once
// The platform's push-messaging service: the device token and topic
// subscriptions.
//
// The service locator holds one PushMessagingService (registered with
// createPushMessagingService). The desktop build has no push service: the
// factory throws PushUnavailableError, so every request for the service fails
// and acquirePushToken logs that as a warning once per attempt (no crash
// report: it is expected) and answers none. Tests
// hand out a token with test::FakePushMessagingService.

#include "core/errors.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace hc {

class PushUnavailableError : public PlatformUnavailableError {
 public:
  using PlatformUnavailableError::PlatformUnavailableError;
};

class PushMessagingService {
 public:
  virtual ~PushMessagingService() = default;

  // The device token of this installation. Throws when the platform cannot
  // give one.
  virtual QCoro::Task<QString> deviceToken() = 0;
  // Subscribes this device to `topic`. Does nothing where the platform has no
  // topics.
  virtual QCoro::Task<> subscribeToTopic(QString topic) = 0;
};

// The platform's service. The desktop has none: throws PushUnavailableError.
std::shared_ptr<PushMessagingService> createPushMessagingService();

// Where the service comes from: the service locator's by default; may throw.
using PushServiceProvider = std::function<std::shared_ptr<PushMessagingService>()>;
PushServiceProvider locatorPushService();

// The device token, or nullopt when there is none. Any failure goes to
// reportError under "Failed to acquire FCM token" (no push service on this
// platform: a warning only) and answers nullopt; an empty token counts as none.
// Never throws.
QCoro::Task<std::optional<QString>> acquirePushToken(PushServiceProvider service);

}  // namespace hc
