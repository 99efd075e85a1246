// Registering the device for push messages after a sign-in, with a push
// service that hands out a token and with the desktop's, which has none; the
// background handler; tray notifications.

#include "core/notifications/push_registration.h"

#include "core/notifications/fcm_service.h"
#include "core/notifications/notification_fixture.h"
#include "core/notifications/ui/tray_local_notifier.h"
#include "core/service_locator.h"
#include "support/fake_push_messaging_service.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::Reply;
using test::ServerJson;

// Follows a device's registration from the push service's token, through the POST to the server,
// to the topic subscriptions. The fake service can refuse a token, give an empty one or fail on
// one topic, and the real desktop service is used for the case without a token. What went wrong is
// read from the captured log and crash reports, since registering does not throw. The last tests
// stand apart from the server and cover the background handler and the tray.
class PushRegistrationTest : public ::testing::Test, public test::NotificationFixture {
 protected:
  PushRegistrationTest() {
    server.on("POST", "/api/devices/register/", Reply::success(nullptr, u"registered"_s));
  }
  // The lambda shares the test's own fake, so changes a test makes to its token or failures show
  // in the next call.
  PushServiceProvider fakeService() {
    return [push = push] { return push; };
  }
  QStringList warnings() const { return log.messages(LogLevel::warning); }

  std::shared_ptr<test::FakePushMessagingService> push =
      std::make_shared<test::FakePushMessagingService>();
  test::LogCapture log;
  test::ScopedCrashReporter crashes;
};

TEST_F(PushRegistrationTest, WithATokenRegistersTheDeviceThenSubscribesToTheTopics) {
  await(registerPushToken(*client, PushRecipient{u"DOCTOR"_s, u"12"_s}, fakeService()));

  const auto posts = server.received("POST", "/api/devices/register/");
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].body, R"({"fcm_token":"device-token-1","platform":"android"})");
  EXPECT_EQ(posts[0].signatureValid, std::optional<bool>(true));
  // The order matters to the failure test further down: role first, then tenant, and the topic for
  // all users last.
  EXPECT_EQ(push->subscribedTopics,
            (QStringList{u"role_DOCTOR"_s, u"tenant_12"_s, u"all_users"_s}));
  EXPECT_TRUE(warnings().isEmpty());
  EXPECT_FALSE(log.allText().contains(u"device-token-1"_s)) << "the token never reaches the log";
}

TEST_F(PushRegistrationTest, TopicsOnlyForWhatTheUserHas) {
  EXPECT_EQ(pushTopicsFor({}), QStringList{u"all_users"_s});
  // A role of blanks counts as no role.
  EXPECT_EQ(pushTopicsFor({u"  "_s, u"7"_s}), (QStringList{u"tenant_7"_s, u"all_users"_s}));
  EXPECT_EQ(pushTopicsFor({u"LAB"_s, {}}), (QStringList{u"role_LAB"_s, u"all_users"_s}));
}

TEST_F(PushRegistrationTest, DesktopHasNoTokenSoNothingIsSent) {
  ServiceLocator locator;
  // Registered lazily, so the desktop's service is made when the provider first asks for it.
  locator.registerLazySingleton<PushMessagingService>(&createPushMessagingService);
  await(registerPushToken(*client, PushRecipient{u"DOCTOR"_s, u"12"_s},
                          [&locator] { return locator.get<PushMessagingService>(); }));

  // Expected on the desktop: a warning at each sign-in, never a crash report
  // (they would push the real crashes out of the newest 50 kept).
  EXPECT_EQ(warnings(), QStringList{u"Failed to acquire FCM token"_s});
  EXPECT_TRUE(log.messages(LogLevel::error).isEmpty());
  EXPECT_TRUE(crashes->reports.empty());
  // Without a token the registration ends before any request, so the server saw nothing at all.
  EXPECT_TRUE(server.received().isEmpty());

  // A platform service that fails to give a token, or gives an empty one.
  push->tokenFails = true;
  // A service that fails and one that gives an empty token look the same to the caller: no token.
  EXPECT_EQ(await(acquirePushToken(fakeService())), std::nullopt);
  push->tokenFails = false;
  push->token.clear();
  EXPECT_EQ(await(acquirePushToken(fakeService())), std::nullopt);
  await(registerPushToken(*client, {}, fakeService()));
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(PushRegistrationTest, FailuresAfterTheTokenAreWarningsAndNeverThrow) {
  server.on("POST", "/api/devices/register/", Reply::error(400, u"bad token"_s));
  await(registerPushToken(*client, PushRecipient{u"DOCTOR"_s, u"12"_s}, fakeService()));
  ASSERT_EQ(warnings().size(), 1);
  EXPECT_TRUE(warnings()[0].startsWith(u"Failed to register FCM token: "_s))
      << warnings()[0].toStdString();
  // The topics come after the server's acceptance, so a refused device subscribes to none.
  EXPECT_TRUE(push->subscribedTopics.isEmpty());

  // Status 200 alone is not success; the body must be readable as the API's reply.
  server.on("POST", "/api/devices/register/", Reply::text(200, "<html>ok</html>", "text/html"));
  await(registerPushToken(*client, PushRecipient{u"DOCTOR"_s, {}}, fakeService()));
  // The log runs through the whole test, so the warnings add up by one for each failing call: 1,
  // 2, then 3.
  EXPECT_EQ(warnings().size(), 2) << "a reply that is not the envelope";

  server.on("POST", "/api/devices/register/", Reply::success(nullptr));
  push->failingTopic = u"all_users"_s;
  await(registerPushToken(*client, PushRecipient{u"DOCTOR"_s, {}}, fakeService()));
  EXPECT_EQ(warnings().size(), 3);
  // The role topic was subscribed before the failing one and is not taken back.
  EXPECT_EQ(push->subscribedTopics, QStringList{u"role_DOCTOR"_s});
}

TEST(PushBackgroundHandlerTest, LogsTheTitleFromTheNotificationOrTheData) {
  test::LogCapture log;
  // The title under notification is used here; the next map has none there and takes it from data.
  pushBackgroundHandler(parseJson(R"({"notification": {"title": "New result"}, "data": {}})"));
  pushBackgroundHandler(parseJson(R"({"data": {"title": "Queue moved"}})"));
  // With no title in either place a line is still logged, ending in an empty title.
  pushBackgroundHandler(parseJson(R"({})"));
  EXPECT_EQ(log.messages(LogLevel::info),
            (QStringList{u"FCM Background message: New result"_s,
                         u"FCM Background message: Queue moved"_s, u"FCM Background message: "_s}));
}

TEST(TrayLocalNotifierTest, WithoutATrayNothingShows) {
  // The offscreen platform of the tests has no system tray.
  TrayLocalNotifier tray;
  EXPECT_FALSE(TrayLocalNotifier::isAvailable());
  // Asking to show without checking for a tray first is allowed and answers false.
  EXPECT_FALSE(tray.show(u"Title"_s, u"Body"_s));
}

}  // namespace
}  // namespace hc
