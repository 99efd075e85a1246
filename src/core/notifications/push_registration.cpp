/*
 * Registers the device after a sign-in: fetch the token, post it to the server, then subscribe to
 * the topics one by one. An exception in the last two stages skips what remains and ends as a
 * logged warning.
 */
#include "core/notifications/push_registration.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"

namespace hc {

using namespace Qt::StringLiterals;

QStringList pushTopicsFor(const PushRecipient& recipient) {
  QStringList topics;
  if (const QString role = recipient.role.trimmed(); !role.isEmpty()) topics << u"role_"_s + role;
  if (const QString tenant = recipient.tenant.trimmed(); !tenant.isEmpty())
    topics << u"tenant_"_s + tenant;
  // Added without a condition, so the list is never empty: role " nurse " with a blank tenant
  // gives "role_nurse", "all_users".
  topics << QString::fromUtf16(kAllUsersPushTopic);
  return topics;
}

QCoro::Task<> registerPushToken(ApiClient& client, PushRecipient recipient,
                                PushServiceProvider service) {
  // The provider is passed as a copy because it is called again below for the subscriptions.
  const std::optional<QString> token = co_await acquirePushToken(service);
  if (!token) co_return;

  std::exception_ptr failure;
  try {
    Json body = Json::object();
    body["fcm_token"] = toStd(*token);
    body["platform"] = std::string("android");
    const ApiReply reply = co_await client.post(u"devices/register/"_s, std::move(body));
    // The parsed value is not used; an exception from here keeps the subscriptions from starting.
    parseApiEnvelope(reply.body, [](const Json*) { return 0; });

    std::shared_ptr<PushMessagingService> push = service();
    for (const QString& topic : pushTopicsFor(recipient)) co_await push->subscribeToTopic(topic);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logWarning(u"Failed to register FCM token: "_s + errorTextQ(failure));
}

}  // namespace hc
