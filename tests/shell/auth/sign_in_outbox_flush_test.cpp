// The outbox push started by a sign-in: once per change from signed out to
// signed in, failures reported and kept inside; the application's flush does
// nothing without a registered sync engine.

#include "shell/auth/sign_in_outbox_flush.h"

#include "core/async.h"
#include "core/offline/sync_engine.h"
#include "core/service_locator.h"
#include "shell/auth/auth_notifier.h"
#include "shell/auth/auth_redirect_feed.h"
#include "support/await.h"
#include "support/fake_auth_repository.h"
#include "support/fake_google_sign_in_client.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace hc {
namespace {

// Checks that a push of the outbox follows each change from signed out to signed in. The fixture
// chains the fake repository, the AuthNotifier and the AuthRedirectFeed, and hands
// flushOutboxOnSignIn a flush that counts its calls and can be made to throw. Tests act on the
// notifier or the session and read the counter. The last test leaves the fixture aside and calls
// flushRegisteredOutbox with its own service locator.
UserProfile userWithRole(const char* role) {
  UserProfile u;
  u.id = 8;
  u.username = QStringLiteral("+967770000008");
  u.role = QString::fromLatin1(role);
  u.clinicId = QStringLiteral("clinic-1");
  return u;
}

class SignInOutboxFlushTest : public ::testing::Test {
 protected:
  SignInOutboxFlushTest() {
    repository->loginAnswer.succeed(userWithRole("DOCTOR"));
    // Installed before the flush is connected, so an exception that escapes a task nobody awaits
    // is counted. The destructor expects the count to be 0 after every test.
    previousHandler =
        setUncaughtErrorHandler([this](std::exception_ptr, std::string) { ++uncaught; });
    // Lets the work the notifier starts on construction finish first, so the flush is connected to
    // a settled, signed-out feed.
    test::waitUntil([this] { return repository->gate.waiting() == 0; });
    QCoreApplication::processEvents();
    flushOutboxOnSignIn(feed, [this]() -> QCoro::Task<> {
      ++flushes;
      if (flushFails) throw std::runtime_error("the outbox could not be opened");
      co_return;
    });
  }
  ~SignInOutboxFlushTest() override {
    // The installed handler captures this fixture, so the former one must be back before the
    // fixture is gone.
    setUncaughtErrorHandler(previousHandler);
    EXPECT_EQ(uncaught, 0);
  }

  test::LogCapture log;
  test::ScopedCrashReporter crash;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{storage};
  std::shared_ptr<test::FakeAuthRepository> repository =
      std::make_shared<test::FakeAuthRepository>();
  AuthNotifier notifier{repository, session, std::make_shared<test::FakeGoogleSignInClient>(),
                        [](std::optional<UserProfile>) -> QCoro::Task<> { co_return; }};
  // Each object here is built from those above it, so the order of declaration matters.
  AuthRedirectFeed feed{notifier};
  UncaughtErrorHandler previousHandler;
  int uncaught = 0;
  int flushes = 0;
  bool flushFails = false;
};

TEST_F(SignInOutboxFlushTest, EachSignInStartsOnePushAndNothingElseDoes) {
  ASSERT_FALSE(feed.current().signedIn);
  // Connecting the flush does not itself start a push.
  EXPECT_EQ(flushes, 0);

  test::await(notifier.login(QStringLiteral("+967770000008"), QStringLiteral("secret")));
  EXPECT_EQ(flushes, 1);

  // Another role for the same signed-in session changes the route, not the sign-in.
  notifier.applyRegisteredUser(userWithRole("NURSE"));
  ASSERT_EQ(feed.current().role, QStringLiteral("NURSE"));
  EXPECT_EQ(flushes, 1);

  test::await(notifier.logout());
  ASSERT_FALSE(feed.current().signedIn);
  EXPECT_EQ(flushes, 1);

  // The session ended by the server (the refresh path clears it), then a new sign-in.
  notifier.applyRegisteredUser(userWithRole("DOCTOR"));
  // The same call that left the count at 1 while signed in raises it to 2 here, because the feed
  // was signed out before it.
  EXPECT_EQ(flushes, 2);
  // This goes to the session directly, past the notifier. The feed must still turn to signed out,
  // or the next login would be no change and the count would stay at 2.
  test::await(session.clearSession());
  ASSERT_FALSE(feed.current().signedIn);
  test::await(notifier.login(QStringLiteral("+967770000008"), QStringLiteral("secret")));
  EXPECT_EQ(flushes, 3);
}

TEST_F(SignInOutboxFlushTest, AFailedPushIsReportedAndTheSignInStands) {
  flushFails = true;
  test::await(notifier.login(QStringLiteral("+967770000008"), QStringLiteral("secret")));
  // The flush counts before it throws, so the failed push shows up as 1.
  EXPECT_EQ(flushes, 1);
  // The login does not wait for the report of the failure, so the log is polled.
  EXPECT_TRUE(test::waitUntil([this] {
    return log.contains(LogLevel::error, QStringLiteral("Outbox push after sign-in failed"));
  }));
  EXPECT_TRUE(notifier.state().isAuthenticated);
  EXPECT_TRUE(feed.current().signedIn);
}

TEST(FlushRegisteredOutbox, WithoutAnEngineNothingRunsAndABrokenEngineFailsTheTask) {
  ServiceLocator locator;
  test::await(flushRegisteredOutbox(locator));  // nothing registered: returns

  int built = 0;
  // The factory runs when the engine is first asked for. A count of 1 shows the flush got that
  // far, and the exception then leaves through the awaited task: this function does not swallow
  // it.
  locator.registerLazySingleton<SyncEngine>([&built]() -> std::shared_ptr<SyncEngine> {
    ++built;
    throw std::runtime_error("the box store is locked");
  });
  EXPECT_THROW(test::await(flushRegisteredOutbox(locator)), std::runtime_error);
  EXPECT_EQ(built, 1);
}

}  // namespace
}  // namespace hc
