/*
 * Fetches the device token through a provider function and turns every failure on the way into a
 * report and an empty answer.
 */
#include "core/notifications/push_messaging_service.h"

#include "core/error_reporter.h"
#include "core/service_locator.h"

namespace hc {

std::shared_ptr<PushMessagingService> createPushMessagingService() {
  throw PushUnavailableError("push messaging is not available on the desktop");
}

PushServiceProvider locatorPushService() {
  return [] { return serviceLocator().get<PushMessagingService>(); };
}

QCoro::Task<std::optional<QString>> acquirePushToken(PushServiceProvider service) {
  std::exception_ptr failure;
  try {
    // Thrown inside the try, so an empty provider is reported like any other failure.
    if (!service) throw PushUnavailableError("no push messaging service is configured");
    std::shared_ptr<PushMessagingService> push = service();
    QString token = co_await push->deviceToken();
    if (token.isEmpty()) co_return std::nullopt;
    co_return token;
  } catch (...) {
    failure = std::current_exception();
  }
  // Reporting waits until here because co_await is not allowed in a catch block.
  co_await reportError(QStringLiteral("Failed to acquire FCM token"), failure);
  co_return std::nullopt;
}

}  // namespace hc
