// The router's and the app shell's views of the auth notifier.

#include "shell/auth/auth_notifier.h"
#include "shell/auth/auth_redirect_feed.h"
#include "shell/auth/auth_shell_session.h"

#include "support/await.h"
#include "support/fake_auth_repository.h"
#include "support/fake_google_sign_in_client.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

// Drives one notifier over a fake repository, fake storage and a fake Google client, and watches
// it through two adapters at once. The redirect feed's values are collected in a list, while the
// shell session's signals are merely counted. The fixture lets the notifier settle before either
// adapter exists, so both begin signed out and the tests see just the changes they cause
// themselves.
UserProfile nurse() {
  UserProfile u;
  u.id = 5;
  u.username = QStringLiteral("+967770000005");
  u.fullName = QStringLiteral("Mona Saleh");
  u.role = QStringLiteral("NURSE");
  u.clinicId = QStringLiteral("clinic-9");
  u.facilityType = QStringLiteral("hospital");
  return u;
}

class AuthSessionAdaptersTest : public ::testing::Test {
 protected:
  AuthSessionAdaptersTest() {
    // Set before the notifier exists, so that a lookup of the current user at start-up finds
    // nobody signed in.
    repository->currentUserAnswer.succeed(std::nullopt);
    notifier = std::make_unique<AuthNotifier>(
        repository, session, std::make_shared<test::FakeGoogleSignInClient>(),
        [](std::optional<UserProfile>) -> QCoro::Task<> { co_return; });
    // A start-up change that arrived after the connections below could land in the list and the
    // counter and upset the counts the tests expect.
    test::waitUntil([this] { return repository->gate.waiting() == 0; });
    QCoreApplication::processEvents();
    feed = std::make_unique<AuthRedirectFeed>(*notifier);
    shellSession = std::make_unique<AuthShellSession>(*notifier);
    QObject::connect(feed.get(), &AuthRedirectFeed::changed, [this] { feeds.push_back(feed->current()); });
    QObject::connect(shellSession.get(), &ShellSession::changed, [this] { ++sessionChanges; });
  }

  test::LogCapture log;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{storage};
  std::shared_ptr<test::FakeAuthRepository> repository =
      std::make_shared<test::FakeAuthRepository>();
  // Both adapters are built on a reference to the notifier. Members are destroyed in reverse
  // order, so declaring the notifier first keeps it alive until they are gone.
  std::unique_ptr<AuthNotifier> notifier;
  std::unique_ptr<AuthRedirectFeed> feed;
  std::unique_ptr<AuthShellSession> shellSession;
  std::vector<AuthRedirectInput> feeds;
  int sessionChanges = 0;
};

TEST_F(AuthSessionAdaptersTest, AFailedSignInLeavesTheRouterAloneWhileTheShellSeesEveryChange) {
  repository->loginAnswer.fail(std::runtime_error("wrong password"));
  test::await(notifier->login(QStringLiteral("mona"), QStringLiteral("bad")));
  ASSERT_TRUE(notifier->state().errorMessage.has_value());
  EXPECT_TRUE(feeds.empty());  // loading and the failure text rebuild nothing
  EXPECT_EQ(feed->current(), (AuthRedirectInput{false, QString()}));
  // A lower bound, so further notifications during a failed sign-in do not break the test.
  EXPECT_GE(sessionChanges, 2);
  EXPECT_EQ(shellSession->user(), std::nullopt);
}

TEST_F(AuthSessionAdaptersTest, SignInAndSignOutEachChangeTheRouterOnce) {
  repository->loginAnswer.succeed(nurse());
  test::await(notifier->login(QStringLiteral("mona"), QStringLiteral("pw")));
  // An ASSERT rather than an EXPECT: with an empty list, reading feeds[0] below would be out of
  // range.
  ASSERT_EQ(feeds.size(), 1u);
  EXPECT_EQ(feeds[0], (AuthRedirectInput{true, QStringLiteral("NURSE")}));
  EXPECT_EQ(shellSession->user(),
            (ShellUser{QStringLiteral("Mona Saleh"), QStringLiteral("NURSE"),
                       QStringLiteral("clinic-9"), QStringLiteral("hospital")}));
  EXPECT_EQ(shellSession->role(), QStringLiteral("NURSE"));

  // Signing out goes through the shell session, and the recorded call shows that it reaches the
  // repository.
  test::await(shellSession->logout());
  EXPECT_TRUE(repository->calls.contains(QStringLiteral("logout")));
  ASSERT_EQ(feeds.size(), 2u);
  EXPECT_EQ(feeds[1], (AuthRedirectInput{false, QString()}));
  EXPECT_EQ(shellSession->user(), std::nullopt);
}

}  // namespace
}  // namespace hc
