// The auth repository against the development server: the demo sign-in,
// sign-up with its own password, and the Google sign-up completed with a
// phone.

#include "dev_server.h"

#include "auth_test_fixture.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/session_manager.h"
#include "shell/auth/auth_repository.h"
#include "support/await.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_secure_storage.h"

namespace hc {
namespace {

// Exercises the real repository and API client over HTTP, with fakes kept to connectivity and
// secure storage. The client and the repository are given the same session manager, so a sign-in
// made through one call serves the calls after it. The tests cover a password sign-in, a sign-up
// followed by a fresh sign-in, and a Google account that is refused until it has been registered.
// The ID tokens are built locally with a placeholder signature, so no Google service is involved.
QString unsignedIdTokenFor(const char* email) {
  const auto part = [](const QByteArray& json) {
    return QString::fromLatin1(
        json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  };
  return part(R"({"alg":"none"})") + u'.' + part(QByteArray(R"({"email":")") + email + "\"}") +
         QStringLiteral(".sig");
}

class DevServerAuthTest : public ::testing::Test {
 protected:
  DevServerAuthTest() {
    // The source is installed globally, not per client, which is why the destructor takes it out
    // again; left in place, it would carry over into later tests of the same process.
    testing::installConnectivitySource(
        std::make_unique<test::FakeConnectivitySource>(QStringList{connection_kind::wifi}));
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    // The same key is passed to the development server below. The two must match for the server to
    // accept signed requests.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    // Client and server share one machine's clock, so there is no difference to correct.
    config.clockOffset = [] { return qint64(0); };
    client = std::make_unique<ApiClient>(config, session);
    repo = std::make_unique<ServerAuthRepository>(ServerAuthRepository::Dependencies{
        .client = *client,
        .session = session,
        .queueMutation = {},
        .store = boxes.store,
    });
  }
  ~DevServerAuthTest() override { testing::installConnectivitySource(nullptr); }

  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       QStringLiteral("demo-pass"),
                                                       std::chrono::seconds(60)}};
  test::IdentityBoxes boxes;
  // Declaration order matters from here on: the session is built from the storage, and the client
  // and the repository refer to the session. Destruction runs backwards, so the repository goes
  // before everything it uses.
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{storage};
  std::unique_ptr<ApiClient> client;
  std::unique_ptr<ServerAuthRepository> repo;
};

TEST_F(DevServerAuthTest, DemoUserSignsInAndFetchesTheProfile) {
  const UserProfile user =
      test::await(repo->login(QStringLiteral("receptionist"), QStringLiteral("demo-pass")));
  EXPECT_EQ(user.role, QStringLiteral("RECEPTIONIST"));
  // The profile is fetched with the session left by the login and must equal the one the login
  // returned.
  EXPECT_EQ(test::await(repo->fetchCurrentUser()), user);
  EXPECT_THROW(test::await(repo->login(QStringLiteral("receptionist"), QStringLiteral("nope"))),
               AppError);
}

TEST_F(DevServerAuthTest, SignedUpUserSignsInWithTheirOwnPassword) {
  const UserProfile user =
      test::await(repo->registerAccount({.email = QStringLiteral("n@x.y"),
                                         .firstName = QStringLiteral("Nora"),
                                         .lastName = QStringLiteral("Saleh"),
                                         .password = QStringLiteral("own-pass-1"),
                                         .phoneCode = QStringLiteral("+967"),
                                         .phone = QStringLiteral("0771 000-111"),
                                         .role = QStringLiteral("NURSE")}));
  // The leading zero, the space and the hyphen are dropped before the country code goes in front:
  // +967 and 0771 000-111 become +967771000111.
  EXPECT_EQ(user.username, QStringLiteral("+967771000111"));
  EXPECT_EQ(user.fullName, QStringLiteral("Nora Saleh"));
  // Ends the session that the sign-up opened, so the next login has to stand on the password
  // alone.
  test::await(repo->logout());

  EXPECT_EQ(test::await(repo->login(QStringLiteral("+967771000111"), QStringLiteral("own-pass-1"))),
            user);
  // This time the phone is written without the zero and separators. It comes to the same
  // +967771000111, so the server must see a duplicate.
  try {
    test::await(repo->registerAccount({.password = QStringLiteral("x"),
                                       .phoneCode = QStringLiteral("+967"),
                                       .phone = QStringLiteral("771000111"),
                                       .role = QStringLiteral("NURSE")}));
    ADD_FAILURE() << "a second sign-up with the phone went through";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("A user with this phone number already exists."));
  }
}

TEST_F(DevServerAuthTest, GoogleSignUpNeedsAPhoneOnce) {
  const QString token = unsignedIdTokenFor("g.user@example.com");
  try {
    test::await(repo->signInWithGoogle(token));
    ADD_FAILURE() << "an unknown Google account signed in";
  } catch (const AppError& e) {
    // The message here is a code rather than a sentence; it marks an account that still has to be
    // completed with a phone.
    EXPECT_EQ(e.message(), QStringLiteral("INCOMPLETE_PROFILE"));
  }
  const UserProfile created = test::await(
      repo->registerWithGoogle(token, QStringLiteral("771222333"), QStringLiteral("DOCTOR")));
  EXPECT_EQ(created.email, QStringLiteral("g.user@example.com"));
  // The phone is kept as it was entered, with no country code added.
  EXPECT_EQ(created.phoneNumber, QStringLiteral("771222333"));
  // The same token that was refused above now signs in, without the phone being asked for again.
  EXPECT_EQ(test::await(repo->signInWithGoogle(token)), created);
}

}  // namespace
}  // namespace hc
