#pragma once
// Registering this device for push messages after a sign-in.
//
// The authentication notifier calls registerPushToken after every successful
// sign-in (password, Google, biometric unlock, restored session, sign-up):
//
//   co_await registerPushToken(*serviceLocator().get<ApiClient>(),
//                              PushRecipient{user.role, user.clinicId});
//
// It never throws, so the sign-in that awaits it cannot fail because of it.

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/notifications/push_messaging_service.h"

namespace hc {

class ApiClient;

// Who signed in, as far as the topics need it.
struct PushRecipient {
  QString role;    // the user's role as the profile holds it; empty when none
  QString tenant;  // the user's facility ("clinic_id") as text; empty when none
};

// The topic every registered device subscribes to after its role and tenant
// topics.
inline constexpr char16_t kAllUsersPushTopic[] = u"all_users";

// "role_<role>", "tenant_<tenant>" (each only when not empty after
// trimming), then kAllUsersPushTopic.
QStringList pushTopicsFor(const PushRecipient& recipient);

// 1. acquirePushToken from `service`; without a token nothing else happens
//    (on the desktop: the "Failed to acquire FCM token" report, nothing sent).
// 2. POST "devices/register/" {"fcm_token": <token>, "platform": "android"};
//    the reply is read as the common envelope.
// 3. Subscribes to pushTopicsFor(recipient), in order.
// A failure of step 2 or 3 is logged as a warning "Failed to register FCM
// token: <error>" and ends the registration. Never throws. `client` must
// outlive the call.
QCoro::Task<> registerPushToken(ApiClient& client, PushRecipient recipient,
                                PushServiceProvider service = locatorPushService());

}  // namespace hc
