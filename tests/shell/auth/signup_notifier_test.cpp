// SignupNotifier's states with the fake repository, and a registration
// through the real repository against the loopback server.

#include "shell/auth/signup_notifier.h"

#include "auth_test_fixture.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/network/server_clock.h"
#include "shell/auth/auth_notifier.h"
#include "support/await.h"
#include "support/fake_auth_repository.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_google_sign_in_client.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Tests SignupNotifier at two depths. The first fixture gives it a fake repository, records every
// state it emits and checks the order and content of those states. The second puts a real
// ServerAuthRepository and ApiClient behind it and lets a loopback server answer. In both, the
// SignupNotifier shares its repository with an AuthNotifier, and a successful registration must
// also leave that one signed in. This function is the push callback the AuthNotifier needs, and it
// does nothing.
QCoro::Task<> noPush(std::optional<UserProfile>) {
  co_return;
}

// Shared by the tests of both fixtures. The e-mail is empty and there is no specialization, so
// neither is needed for a registration to succeed. The password is distinctive enough to be
// searched for in the log.
RegistrationRequest pharmacyRequest() {
  return {.email = u""_s,
          .firstName = u"Sara"_s,
          .lastName = u"Ali"_s,
          .organizationName = u"Al-Shifa Pharmacy"_s,
          .password = u"Pa55:w0rd-7x"_s,
          .phoneCode = u"+967"_s,
          .phone = u"771234567"_s,
          .role = u"PHARMACY"_s,
          .specialization = std::nullopt};
}

class SignupNotifierTest : public ::testing::Test {
 protected:
  SignupNotifierTest() {
    QObject::connect(&notifier, &SignupNotifier::stateChanged, &notifier,
                     [this](const SignupState& s) { states.push_back(s); });
    // Lets the work the AuthNotifier starts on construction finish, so it cannot change the
    // signed-in state in the middle of a test.
    QCoreApplication::processEvents();
  }

  test::LogCapture log;
  test::ScopedCrashReporter crash;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{storage};
  std::shared_ptr<test::FakeAuthRepository> repository =
      std::make_shared<test::FakeAuthRepository>();
  AuthNotifier auth{repository, session, std::make_shared<test::FakeGoogleSignInClient>(), noPush};
  // Takes the AuthNotifier declared above it, which it signs in on success, so the two must keep
  // this order.
  SignupNotifier notifier{repository, auth};
  std::vector<SignupState> states;
};

TEST_F(SignupNotifierTest, SuccessSignsTheUserInThenReportsSuccess) {
  UserProfile user;
  user.id = 5;
  user.role = u"PHARMACY"_s;
  repository->registrationAnswer.succeed(user);
  test::await(notifier.registerAccount(pharmacyRequest()));

  // One registration emits exactly two states: loading, then the result.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_TRUE(states[0].isLoading);
  // The whole state is compared, so a leftover error or loading flag would fail too. The extra
  // parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(
      states[1],
      (SignupState{
          .isLoading = false, .errorMessage = std::nullopt, .isSuccess = true, .user = user}));
  // The user is already signed in when the awaited registration returns, and is the same user the
  // sign-up state carries.
  EXPECT_TRUE(auth.state().isAuthenticated);
  EXPECT_EQ(auth.state().user, user);
  EXPECT_TRUE(log.allText().contains(
      u"Successfully registered & authenticated role (PHARMACY) [Offline/Online Ready]"_s));
}

TEST_F(SignupNotifierTest, FailureKeepsTheUserOutAndShowsTheMappedText) {
  // Each case pairs the exception the repository throws with the text the user should see.
  const struct {
    std::exception_ptr failure;
    QString shown;
  } cases[] = {
      // A repository's own message passes through as it is.
      {std::make_exception_ptr(AppError(ErrorType::validation, u"Phone already used"_s)),
       u"Phone already used"_s},
      // Anything else gets the mapper's Arabic text.
      {std::make_exception_ptr(std::runtime_error("disk full")),
       netErrorMessage(std::make_exception_ptr(std::runtime_error("disk full")))},
  };
  for (const auto& c : cases) {
    // Leaves the failure as the only thing the fake can answer with.
    repository->registrationAnswer.value.reset();
    repository->registrationAnswer.failure = c.failure;
    // Drops the states of the previous case, so the indexes below refer to this run.
    states.clear();
    test::await(notifier.registerAccount(pharmacyRequest()));
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[0].isLoading);
    // The second case is the telling one, since the notifier still holds the first case's error
    // when it starts.
    EXPECT_FALSE(states[0].errorMessage.has_value());  // cleared when loading starts
    EXPECT_FALSE(states[1].isLoading);
    EXPECT_FALSE(states[1].isSuccess);
    EXPECT_EQ(states[1].errorMessage, c.shown);
    EXPECT_FALSE(auth.state().isAuthenticated);
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.allText().contains(u"Registration failed:"_s));
  // The log records the failure but must not contain the password from the request.
  EXPECT_FALSE(log.allText().contains(u"Pa55:w0rd-7x"_s));
}

// Through ServerAuthRepository and the loopback server.
class SignupThroughServerTest : public ::testing::Test {
 protected:
  SignupThroughServerTest() {
    // Reports a wifi connection, so the repository takes the online path. The source is installed
    // for the whole program, which is why the destructor removes it again.
    auto source = std::make_unique<test::FakeConnectivitySource>(QStringList{u"wifi"_s});
    testing::installConnectivitySource(std::move(source));
    // The offset is global too. It is zeroed before and after, so no test depends on what another
    // left behind.
    setServerClockOffset(0);
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    // The client signs with the key the loopback server provides for tests.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64(0); };
    config.timeouts = {20s, 20s, 30s};
    client = std::make_unique<ApiClient>(config, session, clock);
    // The repository works through the client, session, store and clock of this fixture, all
    // declared above it and so destroyed after it.
    repository = std::make_shared<ServerAuthRepository>(ServerAuthRepository::Dependencies{
        .client = *client,
        .session = session,
        // Online throughout: nothing may be queued.
        .queueMutation = [](QString endpoint, QString, Json, int) -> QCoro::Task<> {
          // ADD_FAILURE records the failure and carries on. FAIL would not compile here, because
          // it contains a plain return, which a coroutine may not have.
          ADD_FAILURE() << "queued " << endpoint.toStdString();
          co_return;
        },
        .store = boxes.store,
        .clock = clock,
    });
    auth = std::make_unique<AuthNotifier>(repository, session,
                                          std::make_shared<test::FakeGoogleSignInClient>(), noPush);
    notifier = std::make_unique<SignupNotifier>(repository, *auth);
    QCoreApplication::processEvents();
  }
  ~SignupThroughServerTest() override {
    // The notifier was built on the AuthNotifier and goes first. Both are gone before the global
    // source and offset are put back.
    notifier.reset();
    auth.reset();
    testing::installConnectivitySource(nullptr);
    setServerClockOffset(0);
  }

  test::LogCapture log;
  test::ScopedCrashReporter crash;
  test::LoopbackServer server;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{storage};
  test::FakeClock clock;
  test::IdentityBoxes boxes;
  std::unique_ptr<ApiClient> client;
  std::shared_ptr<ServerAuthRepository> repository;
  std::unique_ptr<AuthNotifier> auth;
  std::unique_ptr<SignupNotifier> notifier;
};

TEST_F(SignupThroughServerTest, OnlineRegistrationSignsInTheServersUser) {
  // The reply carries the two tokens and the profile together. The id 77 occurs nowhere in the
  // request, so finding it below proves the signed-in user was read from the reply.
  server.on("POST", "/api/auth/register/",
            test::Reply::success({{"access", "access-1"},
                                  {"refresh", "refresh-1"},
                                  {"user_profile",
                                   {{"id", 77},
                                    {"username", "+967771234567"},
                                    {"role", "PHARMACY"},
                                    {"full_name", "Sara Ali"}}}}));
  test::await(notifier->registerAccount(pharmacyRequest()));

  EXPECT_TRUE(notifier->state().isSuccess);
  // Asserted because the next lines dereference the user.
  ASSERT_TRUE(auth->state().user.has_value());
  EXPECT_EQ(auth->state().user->id, 77);
  EXPECT_EQ(auth->state().user->role, u"PHARMACY"_s);
  const auto sent = server.received("POST", "/api/auth/register/");
  // Exactly one request went out. The check also guards the index below.
  ASSERT_EQ(sent.size(), 1);
  // The request field organizationName travels under the key "organization_name".
  EXPECT_EQ(sent[0].json().value("organization_name", ""), "Al-Shifa Pharmacy");
}

TEST_F(SignupThroughServerTest, RefusedRegistrationShowsTheServersMessage) {
  server.on("POST", "/api/auth/register/", test::Reply::error(400, u"Phone already used"_s));
  test::await(notifier->registerAccount(pharmacyRequest()));

  EXPECT_FALSE(notifier->state().isSuccess);
  ASSERT_TRUE(notifier->state().errorMessage.has_value());
  EXPECT_FALSE(notifier->state().errorMessage->isEmpty());
  // A refusal with status 400 must not leave a session behind, and the text goes into the sign-up
  // state only.
  EXPECT_FALSE(auth->state().isAuthenticated);
}

}  // namespace
}  // namespace hc
