// The auth repository against the loopback server: password, offline and
// Google sign-in, registration online and queued, the current user and
// logout. Every test also checks that no password or token reached the log
// or the crash reporter.

#include "shell/auth/auth_repository.h"

#include "auth_test_fixture.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/server_clock.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_crash_reporter.h"

#include <QSignalSpy>
#include <QTcpServer>

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::ReceivedRequest;
using test::Reply;
using test::ServerJson;

// The fixture's destructor searches the log for these four values. A test that uses some other
// password or token is not covered by that search, so secrets in new tests should come from here.
const QString kPassword = QStringLiteral("Pa55:w0rd-7x");
const QString kAccess = QStringLiteral("access-TOKEN-a81f");
const QString kRefresh = QStringLiteral("refresh-TOKEN-c2d9");
const QString kIdToken = QStringLiteral("google-ID-TOKEN-5e0b");

// Passing nullptr gives a "clinic_id" that is present but null, which is a user without a clinic.
// The fee is a string and the id a number, and the tests rely on the id being 31.
ServerJson serverUser(const char* clinic = "clinic-7") {
  return {{"id", 31},
          {"username", "+967771234567"},
          {"email", "sara@example.com"},
          {"role", "DOCTOR"},
          {"full_name", "Sara"},
          {"bio", "Cardiology"},
          {"consultation_fee", "2500"},
          {"clinic_id", clinic ? ServerJson(clinic) : ServerJson()}};
}

// The payload of a successful sign-in or registration. It has no "server_timestamp"; tests about
// the clock offset add one themselves.
ServerJson sessionData(const char* clinic = "clinic-7") {
  return {{"access", toStd(kAccess)},
          {"refresh", toStd(kRefresh)},
          {"user_profile", serverUser(clinic)}};
}

// One call of the repository's queueMutation dependency, with its arguments as they were passed.
struct Queued {
  QString endpoint;
  QString method;
  Json payload;
  int priority;
};

// Puts a real ServerAuthRepository, ApiClient and SessionManager between a loopback HTTP server
// and fakes for secure storage, clock and connectivity. A test scripts the server's replies, calls
// `repo`, then checks what the server received and what ended up in storage, in the boxes and in
// `queued`. The connectivity source and the server clock offset are process-wide, so the
// constructor sets them and the destructor puts them back.
class AuthRepositoryTest : public ::testing::Test {
 protected:
  AuthRepositoryTest() {
    auto source = std::make_unique<test::FakeConnectivitySource>(QStringList{"wifi"});
    // The pointer is taken before ownership moves to the installed source; goOffline() needs it
    // later.
    connectivity = source.get();
    testing::installConnectivitySource(std::move(source));
    // The offset is shared by the whole process, so a test must not start with one that another
    // test has measured.
    setServerClockOffset(0);
    client = makeClient(server.baseUrl(), clock);
    repo = makeRepository(*client);
  }

  // Runs after the test body while the log and the crash reporter still exist, so the search for
  // secrets covers each test of this fixture without a line in the test itself.
  ~AuthRepositoryTest() override {
    const QString logged = log.allText();
    for (const QString& secret : {kPassword, kAccess, kRefresh, kIdToken}) {
      EXPECT_FALSE(logged.contains(secret)) << "logged: " << secret.toStdString();
      // Crash reports are searched as well, in their error text.
      for (const auto& report : crash->reports) {
        EXPECT_EQ(report.error.find(secret.toStdString()), std::string::npos);
      }
    }
    testing::installConnectivitySource(nullptr);
    setServerClockOffset(0);
  }

  // The `connectivity` parameter hides the fixture's member of that name. Left at null, the client
  // is not tied to a watcher. Tests of a silent server shorten the third timeout.
  std::unique_ptr<ApiClient> makeClient(const QString& address, Clock& c,
                                        Timeouts timeouts = {20s, 20s, 30s},
                                        ConnectivityWatcher* connectivity = nullptr) {
    ApiClientConfig config;
    config.connectivity = connectivity;
    config.serverAddress = address;
    // The same test key that the loopback server publishes for signed requests.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    // Fixed at zero, so an offset stored by a sign-in does not change the requests of this client.
    // The test about the end of the offset builds a client of its own for that reason.
    config.clockOffset = [] { return qint64(0); };
    config.timeouts = timeouts;
    return std::make_unique<ApiClient>(config, session, c);
  }

  // Ownership of the client stays with the caller. Repositories made here share the session, the
  // boxes, the queue and the uuid counter, so a credential stored through one can be used by
  // another.
  std::unique_ptr<ServerAuthRepository> makeRepository(ApiClient& c) {
    return std::make_unique<ServerAuthRepository>(ServerAuthRepository::Dependencies{
        .client = c,
        .session = session,
        .queueMutation = [this](QString endpoint, QString method, Json payload,
                                int priority) -> QCoro::Task<> {
          // Throws before recording, so a failed write leaves `queued` empty.
          if (queueFails) throw std::runtime_error("the outbox did not keep the write");
          queued.push_back({endpoint, method, std::move(payload), priority});
          co_return;
        },
        .store = boxes.store,
        .clock = clock,
        .uuids = [this] { return QStringLiteral("uuid-%1").arg(++uuidCount); },
    });
  }

  // Changes what the system reports about the network. The loopback server keeps listening, so a
  // test that expects no request has to check that none arrived.
  void goOffline() { connectivity->setCurrent({connection_kind::none}); }

  // Stores an offline credential as a confirmed sign-in would.
  void storeCredential(const QString& loginName, const QString& password,
                       const ServerJson& user = serverUser()) {
    // Goes past login(), so no tokens and no saved sign-in are written along with the credential.
    test::await(repo->storeOfflineCredentials(password, userProfileFromJson(user), loginName));
  }

  // A missing key gives a null string, which compares equal to an empty one. Tests for absence
  // therefore ask `contains` instead.
  QString stored(const QString& key) const { return storage->values.value(key); }
  // What is in secure storage besides the device identifier that every
  // request to the server sets.
  QStringList storedSessionKeys() const {
    QStringList keys = storage->values.keys();
    keys.removeAll(session_keys::deviceId);
    return keys;
  }

  // The AppError message a task fails with.
  template <typename T>
  QString failureOf(QCoro::Task<T> task) {
    // Only AppError is turned into its message. Another exception type leaves this method and
    // fails the test.
    try {
      test::await(std::move(task));
    } catch (const AppError& e) {
      return e.message();
    }
    // Reached when the task succeeds; the empty string is there just to return something.
    ADD_FAILURE() << "did not fail with an AppError";
    return {};
  }

  test::LogCapture log;
  test::ScopedCrashReporter crash;
  test::LoopbackServer server;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  // Needs `storage`, which is why it stands after it.
  SessionManager session{storage};
  test::FakeClock clock;
  test::IdentityBoxes boxes;
  // Not owned: the installed source belongs to the connectivity code.
  test::FakeConnectivitySource* connectivity = nullptr;
  std::vector<Queued> queued;
  bool queueFails = false;
  // Makes the identifiers predictable: the first one asked for is uuid-1, the next uuid-2.
  // Expected values below depend on the order in which the repository asks.
  int uuidCount = 0;
  // Declared before `repo`, so the repository is destroyed first and does not outlive its client.
  std::unique_ptr<ApiClient> client;
  std::unique_ptr<ServerAuthRepository> repo;
};

// --- password sign-in ---------------------------------------------------------

TEST_F(AuthRepositoryTest, OnlineSignInStoresSessionTenantSavedSignInCredentialAndClockOffset) {
  ServerJson data = sessionData();
  // Built from the same fake clock that the repository reads, so the measured offset is exactly
  // 4321 ms.
  data["server_timestamp"] = clock.nowMs() + 4321;
  server.on("POST", "/api/token/", Reply::success(data));

  const UserProfile user = test::await(repo->login(QStringLiteral("+967771234567"), kPassword));

  EXPECT_EQ(user.id, 31);
  EXPECT_EQ(user.clinicId, QStringLiteral("clinic-7"));
  const auto sent = server.received("POST", "/api/token/");
  // An ASSERT, because the next statement reads the first element.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(dumpCompact(sent[0].json()),
            dumpCompact(Json{{"username", "+967771234567"}, {"password", toStd(kPassword)}}));
  EXPECT_EQ(stored(session_keys::accessToken), kAccess);
  EXPECT_EQ(stored(session_keys::refreshToken), kRefresh);
  // The clinic becomes the tenant and is stored under two keys. Logout has to remove both.
  EXPECT_EQ(stored(session_keys::tenantId), QStringLiteral("clinic-7"));
  EXPECT_EQ(stored(session_keys::tenantHeaderFallback), QStringLiteral("clinic-7"));
  EXPECT_EQ(stored(session_keys::userRole), QStringLiteral("DOCTOR"));
  EXPECT_EQ(stored(session_keys::userId), QStringLiteral("31"));
  EXPECT_EQ(stored(session_keys::savedUsername), QStringLiteral("+967771234567"));
  EXPECT_EQ(stored(session_keys::savedPassword), kPassword);
  EXPECT_EQ(session.cachedTenantId(), QStringLiteral("clinic-7"));
  EXPECT_EQ(serverClockOffset(), 4321);
  EXPECT_EQ(boxes.profiles().get(QStringLiteral("current_user")), userProfileToJson(user));
  // The credential is checked by using it: verifying the same password and name gives back the
  // same user.
  EXPECT_EQ(test::await(repo->verifyOfflineCredentials(kPassword, QStringLiteral("+967771234567"))),
            user);
  EXPECT_TRUE(log.contains(LogLevel::info, QStringLiteral("Encrypted offline credentials "
                                                          "securely stored for: +967771234567")));
}

TEST_F(AuthRepositoryTest, RejectedSignInFailsWithTheServersMessageOrTheFallback) {
  struct Case {
    Reply reply;
    QString message;
  };
  // A message sent by the server wins, whatever the status code. Without one, an HTTP error gives
  // invalidCredentialsOrUnreachable, also when the body has only "detail" or is HTML. A 200 that
  // reports an error, or reports success but brings no session, gives loginFailed.
  const std::vector<Case> cases = {
      {Reply::error(401, QStringLiteral("No active account found")),
       QStringLiteral("No active account found")},
      {Reply::json(400, {{"detail", "bad"}}), auth_messages::invalidCredentialsOrUnreachable},
      {Reply::text(502, "<html>gateway</html>", "text/html"),
       auth_messages::invalidCredentialsOrUnreachable},
      {Reply::json(200, {{"status", "error"}, {"message", "Account locked"}}),
       QStringLiteral("Account locked")},
      {Reply::json(200, {{"status", "error"}}), auth_messages::loginFailed},
      {Reply::json(200, {{"status", "success"}}), auth_messages::loginFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    // Each reply serves one request, so the cases cannot answer for each other.
    server.once("POST", "/api/token/", c.reply);
    EXPECT_EQ(failureOf(repo->login(QStringLiteral("sara"), kPassword)), c.message);
  }
  // A rejected sign-in writes neither a token nor the saved password nor an offline credential.
  EXPECT_FALSE(storage->values.contains(session_keys::accessToken));
  EXPECT_FALSE(storage->values.contains(session_keys::savedPassword));
  EXPECT_TRUE(boxes.credentials().isEmpty());
}

TEST_F(AuthRepositoryTest, OfflineSignInUsesTheStoredCredentialOfTheNormalisedName) {
  storeCredential(QStringLiteral("Sara@Example.com"), kPassword);
  goOffline();

  const UserProfile user =
      test::await(repo->login(QStringLiteral(" sara@example.COM "), kPassword));

  EXPECT_EQ(user, userProfileFromJson(serverUser()));
  EXPECT_TRUE(server.received().isEmpty());
  // Both tokens are one value made from a single uuid. The prefix tells an offline session from
  // one that the server issued.
  EXPECT_EQ(stored(session_keys::accessToken), QStringLiteral("offline_token_uuid-1"));
  EXPECT_EQ(stored(session_keys::refreshToken), QStringLiteral("offline_token_uuid-1"));
  EXPECT_EQ(stored(session_keys::tenantId), QStringLiteral("clinic-7"));
  // Normalising serves the credential lookup alone; the saved sign-in keeps the name as it was
  // typed, spaces included.
  EXPECT_EQ(stored(session_keys::savedUsername), QStringLiteral(" sara@example.COM "));
  EXPECT_TRUE(log.contains(LogLevel::info,
                           QStringLiteral("Offline login attempted for:  sara@example.COM ")));
}

TEST_F(AuthRepositoryTest, AnOsWithoutNetworkDoesNotForceAnOfflineSignInWhileTheServerAnswers) {
  // A server on the LAN or on loopback, on a machine whose network stack says
  // "no network"; an offline credential would let an offline sign-in pass.
  storeCredential(QStringLiteral("sara"), kPassword);
  goOffline();
  // The watcher is one shared object, so the new client reports to the same instance that the rest
  // of the program asks.
  ConnectivityWatcher& watcher = ConnectivityWatcher::instance();
  // The shared client reports to the watcher and probes the server for it.
  client = makeClient(server.baseUrl(), clock, {20s, 20s, 30s}, &watcher);
  repo = makeRepository(*client);
  // The probe has to finish first. Until the server is known to answer, the missing network could
  // still send the sign-in to the stored credential.
  ASSERT_TRUE(test::waitUntil([&] { return watcher.serverReach() == ServerReach::answering; }));
  server.on("POST", "/api/token/", Reply::success(sessionData()));

  test::await(repo->login(QStringLiteral("sara"), kPassword));

  EXPECT_EQ(server.received("POST", "/api/token/").size(), 1);
  EXPECT_EQ(stored(session_keys::accessToken), kAccess);  // the server's session

  // Once the server stops answering, the next sign-in uses the credential.
  watcher.reportServerSilent();
  test::await(repo->login(QStringLiteral("sara"), kPassword));
  // Still one request, the one from the first sign-in: with the server marked silent the login
  // does not try it again.
  EXPECT_EQ(server.received("POST", "/api/token/").size(), 1);
  EXPECT_TRUE(stored(session_keys::accessToken).startsWith(QStringLiteral("offline_token_")));
}

TEST_F(AuthRepositoryTest, OfflineSignInWithoutAMatchingCredentialFailsInArabic) {
  storeCredential(QStringLiteral("sara"), kPassword);
  goOffline();
  const QString expected = QStringLiteral(
      "لا يمكن تسجيل الدخول بدون إنترنت. لم يتم العثور على بيانات اعتماد محفوظة لهذا الحساب على "
      "هذا الجهاز.");
  // A wrong password and an unknown name give the same text, so the message does not tell which of
  // the two was wrong.
  EXPECT_EQ(failureOf(repo->login(QStringLiteral("sara"), QStringLiteral("wrong"))), expected);
  EXPECT_EQ(failureOf(repo->login(QStringLiteral("nobody"), kPassword)), expected);
  EXPECT_FALSE(storage->values.contains(session_keys::accessToken));
  EXPECT_TRUE(crash->reports.empty());  // a wrong password is no fault
}

TEST_F(AuthRepositoryTest, ServerThatTimesOutFallsBackToTheStoredCredential) {
  storeCredential(QStringLiteral("sara"), kPassword);
  // The server takes the request but never answers, so the sign-in ends by timeout.
  server.on("POST", "/api/token/", Reply::stall());
  // Just the third timeout is short; at 150 ms it ends the wait quickly and keeps the test fast.
  auto slowClient = makeClient(server.baseUrl(), systemClock(), {5s, 5s, 150ms});
  auto slowRepo = makeRepository(*slowClient);

  const UserProfile user = test::await(slowRepo->login(QStringLiteral("sara"), kPassword));
  EXPECT_EQ(user.username, QStringLiteral("+967771234567"));
  EXPECT_TRUE(stored(session_keys::accessToken).startsWith(QStringLiteral("offline_token_")));
  // The saved sign-in is not written on this path.
  EXPECT_FALSE(storage->values.contains(session_keys::savedUsername));

  // The server was tried here, so a wrong password gives the text for a failed online sign-in and
  // not the one about a missing offline credential.
  EXPECT_EQ(failureOf(slowRepo->login(QStringLiteral("sara"), QStringLiteral("wrong"))),
            auth_messages::invalidCredentialsOrUnreachable);
}

TEST_F(AuthRepositoryTest, UnreachableServerFallsBackToo) {
  // Listening and closing again yields a port number on which nothing answers, so the connection
  // is refused at once instead of timing out.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  auto deadClient = makeClient(QStringLiteral("http://127.0.0.1:%1").arg(port), clock);
  auto deadRepo = makeRepository(*deadClient);
  storeCredential(QStringLiteral("sara"), kPassword);

  // The credential was stored through `repo` as "sara". It is found because both repositories use
  // the same boxes and the name is normalised on this path too.
  EXPECT_EQ(test::await(deadRepo->login(QStringLiteral("SARA"), kPassword)).id, 31);
  EXPECT_EQ(failureOf(deadRepo->login(QStringLiteral("other"), kPassword)),
            auth_messages::invalidCredentialsOrUnreachable);
}

TEST_F(AuthRepositoryTest, DamagedCredentialIsReportedAndNeverAMatch) {
  storeCredential(QStringLiteral("sara"), kPassword);
  Json entry = boxes.credentials().get(QStringLiteral("sara"));
  // Without its salt the entry cannot be verified even with the right password. The user sees the
  // same text as for a missing credential, and the log carries the error.
  entry.erase("salt");
  boxes.credentials().put(QStringLiteral("sara"), entry);
  goOffline();

  EXPECT_EQ(failureOf(repo->login(QStringLiteral("sara"), kPassword)),
            auth_messages::offlineNoCredentials);
  EXPECT_TRUE(
      log.contains(LogLevel::error, QStringLiteral("Offline credential verification failed")));
  EXPECT_FALSE(storage->values.contains(session_keys::accessToken));
}

TEST_F(AuthRepositoryTest, SignInStandsWhenTheCredentialCannotBeStored) {
  server.on("POST", "/api/token/", Reply::success(sessionData()));
  // A closed box makes the write of the credential fail. The server has already accepted the
  // sign-in, so the session is kept and the failure is only logged.
  boxes.store.box(auth_boxes::offlineCredentials)->close();

  const UserProfile user = test::await(repo->login(QStringLiteral("sara"), kPassword));

  EXPECT_EQ(user.id, 31);
  EXPECT_EQ(stored(session_keys::accessToken), kAccess);
  EXPECT_TRUE(log.contains(LogLevel::error, QStringLiteral("Failed to store offline credentials")));
  // The success line must not appear next to the error.
  EXPECT_TRUE(log.messages(LogLevel::info)
                  .filter(QStringLiteral("Encrypted offline credentials"))
                  .isEmpty());
}

// The saved sign-in is written before the session: a user object of the
// wrong shape fails the sign-in with the saved sign-in written, but no token
// and no offline credential stored.
TEST_F(AuthRepositoryTest, MalformedUserObjectFailsTheSignInBeforeTheSessionIsStored) {
  ServerJson data = sessionData();
  // The id is a string in a proper reply. A number is the wrong type and surfaces as FormatError,
  // not as an AppError with a text for the user.
  data["user_profile"]["clinic_id"] = 12;
  server.on("POST", "/api/token/", Reply::success(data));

  EXPECT_THROW(test::await(repo->login(QStringLiteral("sara"), kPassword)), FormatError);
  EXPECT_FALSE(storage->values.contains(session_keys::accessToken));
  EXPECT_EQ(stored(session_keys::savedUsername), QStringLiteral("sara"));
  EXPECT_TRUE(boxes.credentials().isEmpty());
}

// --- Google -------------------------------------------------------------------

TEST_F(AuthRepositoryTest, GoogleSignInPersistsTheSessionAndSetsTheClockOffset) {
  ServerJson data = sessionData();
  // The server's clock may also be behind: a timestamp 900 ms in the past gives an offset of -900.
  data["server_timestamp"] = clock.nowMs() - 900;
  server.on("POST", "/api/auth/google/", Reply::success(data));

  const UserProfile user = test::await(repo->signInWithGoogle(kIdToken));

  EXPECT_EQ(user.role, QStringLiteral("DOCTOR"));
  EXPECT_EQ(server.received("POST", "/api/auth/google/")[0].json(),
            (ServerJson{{"idToken", toStd(kIdToken)}}));
  EXPECT_EQ(stored(session_keys::accessToken), kAccess);
  EXPECT_EQ(serverClockOffset(), -900);
  // Google sign-in has no password to keep, so neither the saved sign-in nor an offline credential
  // is written, and this account cannot sign in offline from it.
  EXPECT_FALSE(storage->values.contains(session_keys::savedPassword));
  EXPECT_TRUE(boxes.credentials().isEmpty());
}

TEST_F(AuthRepositoryTest, GoogleAccountThatNeedsAPhoneStoresNothing) {
  // The first reply claims success and even carries a full session, yet "requires_phone" takes
  // precedence and none of it may be stored. The second says the same with a 403.
  ServerJson reply = {{"status", "success"}, {"requires_phone", true}, {"data", sessionData()}};
  server.once("POST", "/api/auth/google/", Reply::json(200, reply));
  server.once("POST", "/api/auth/google/",
              Reply::json(403, {{"requires_phone", true}, {"message", "Phone required"}}));
  // Both forms end in the same message, the one AuthNotifier turns into its completion step.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(failureOf(repo->signInWithGoogle(kIdToken)), QStringLiteral("INCOMPLETE_PROFILE"));
  // The requests have written the device identifier, so the raw storage would not be empty.
  EXPECT_TRUE(storedSessionKeys().isEmpty());
  EXPECT_TRUE(boxes.profiles().isEmpty());
}

TEST_F(AuthRepositoryTest, GoogleFailureTexts) {
  // The server's message is passed on if there is one. A 200 that reports an error without a
  // message and a 500 without JSON have different fallback texts, so both are listed.
  const std::vector<std::pair<Reply, QString>> signIn = {
      {Reply::json(200, {{"status", "error"}}), QStringLiteral("Google Auth Failed")},
      {Reply::json(200, {{"status", "error"}, {"message", "Blocked"}}), QStringLiteral("Blocked")},
      {Reply::error(400, QStringLiteral("Invalid token")), QStringLiteral("Invalid token")},
      {Reply::text(500, "oops"), QStringLiteral("فشل تسجيل الدخول عبر Google.")},
  };
  for (const auto& [reply, text] : signIn) {
    server.once("POST", "/api/auth/google/", reply);
    EXPECT_EQ(failureOf(repo->signInWithGoogle(kIdToken)), text);
  }
  // The completion follows the same rules with its own two fallback texts.
  const std::vector<std::pair<Reply, QString>> completion = {
      {Reply::json(200, {{"status", "error"}}), QStringLiteral("Google Registration failed")},
      {Reply::error(409, QStringLiteral("Phone taken")), QStringLiteral("Phone taken")},
      {Reply::text(500, "oops"), QStringLiteral("فشل استكمال التسجيل عبر Google.")},
  };
  for (const auto& [reply, text] : completion) {
    server.once("POST", "/api/auth/google/register/", reply);
    EXPECT_EQ(failureOf(repo->registerWithGoogle(kIdToken, QStringLiteral("771234567"),
                                                 QStringLiteral("DOCTOR"))),
              text);
  }
  EXPECT_TRUE(storedSessionKeys().isEmpty());
}

TEST_F(AuthRepositoryTest, GoogleCompletionSendsTheFixedDialCodeAndPersists) {
  server.on("POST", "/api/auth/google/register/", Reply::success(sessionData()));
  const UserProfile user = test::await(
      repo->registerWithGoogle(kIdToken, QStringLiteral("771234567"), QStringLiteral("NURSE")));
  EXPECT_EQ(user.id, 31);
  // The dial code is not an argument of registerWithGoogle; the repository adds it. The phone goes
  // out as given.
  EXPECT_EQ(dumpCompact(server.received("POST", "/api/auth/google/register/")[0].json()),
            dumpCompact(Json{{"idToken", toStd(kIdToken)},
                             {"phone_code", "+967"},
                             {"phone", "771234567"},
                             {"role", "NURSE"}}));
  EXPECT_EQ(stored(session_keys::accessToken), kAccess);
  // This reply has no server time, so the offset stays as the constructor set it.
  EXPECT_EQ(serverClockOffset(), 0);
}

// --- registration -------------------------------------------------------------

RegistrationRequest registration(const QString& phone, const QString& role) {
  // The names carry stray spaces on purpose: they show that the request sends them as typed while
  // the local profile trims them. The empty organisation name shows that empty optional fields are
  // left out.
  return {.email = QStringLiteral("new@example.com"),
          .firstName = QStringLiteral(" Sara"),
          .lastName = QStringLiteral("Ali "),
          .organizationName = QString(),
          .password = kPassword,
          .phoneCode = QStringLiteral("+967"),
          .phone = phone,
          .role = role,
          .specialization = QStringLiteral("cardiology")};
}

TEST_F(AuthRepositoryTest, OnlineRegistrationSendsTheCleanedPhoneAndStoresTheCredential) {
  server.on("POST", "/api/auth/register/", Reply::success(sessionData()));

  // Spaces and dashes are removed, so "077 123-4567" is sent as "0771234567" with its leading
  // zero.
  const UserProfile user = test::await(repo->registerAccount(
      registration(QStringLiteral("077 123-4567"), QStringLiteral("DOCTOR"))));

  EXPECT_EQ(user.id, 31);
  const auto sent = server.received("POST", "/api/auth/register/");
  ASSERT_EQ(sent.size(), 1);
  // The organisation name is empty, so its key is missing altogether. "offline_id" is sent for
  // online registrations too and takes the first uuid.
  EXPECT_EQ(dumpCompact(sent[0].json()), dumpCompact(Json{{"role", "DOCTOR"},
                                                          {"phone_code", "+967"},
                                                          {"phone", "0771234567"},
                                                          {"password", toStd(kPassword)},
                                                          {"first_name", " Sara"},
                                                          {"last_name", "Ali "},
                                                          {"email", "new@example.com"},
                                                          {"specialization", "cardiology"},
                                                          {"offline_id", "uuid-1"}}));
  // With the server's answer in hand nothing may go to the outbox, or the account would be
  // registered twice.
  EXPECT_TRUE(queued.empty());
  EXPECT_EQ(stored(session_keys::accessToken), kAccess);
  EXPECT_FALSE(storage->values.contains(session_keys::savedUsername));
  // The login name is the dial code and the phone without its leading zero.
  EXPECT_TRUE(boxes.credentials().contains(QStringLiteral("+967771234567")));
}

TEST_F(AuthRepositoryTest, OfflineRegistrationIsQueuedAtPriority100AndSignsInALocalUser) {
  goOffline();
  // The clock is set because its milliseconds become the id of the local user.
  clock.setNow(QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC));
  RegistrationRequest request =
      registration(QStringLiteral("00 771-234"), QStringLiteral("PHARMACY"));
  request.organizationName = QStringLiteral("Al-Shifa Pharmacy");
  // Emptied so that the queued payload shows the key being left out, while the organisation name
  // now appears.
  request.specialization = QString();

  const UserProfile user = test::await(repo->registerAccount(request));

  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].endpoint, QStringLiteral("auth/register/"));
  EXPECT_EQ(queued[0].method, QStringLiteral("POST"));
  // The queued write carries the same fields as the online request, including the password, and
  // the endpoint is given without the "/api/" prefix.
  EXPECT_EQ(queued[0].priority, 100);
  EXPECT_EQ(dumpCompact(queued[0].payload),
            dumpCompact(Json{{"role", "PHARMACY"},
                             {"phone_code", "+967"},
                             {"phone", "00771234"},
                             {"password", toStd(kPassword)},
                             {"first_name", " Sara"},
                             {"last_name", "Ali "},
                             {"email", "new@example.com"},
                             {"organization_name", "Al-Shifa Pharmacy"},
                             {"offline_id", "uuid-1"}}));
  EXPECT_TRUE(server.received().isEmpty());

  EXPECT_EQ(user.id, 1767225600123);
  // "00 771-234" is cleaned to "00771234"; dropping one zero leaves "0771234", and the dial code
  // in front gives "+9670771234".
  EXPECT_EQ(user.username, QStringLiteral("+9670771234"));  // only the first zero goes
  // The parts " Sara" and "Ali " are joined and trimmed, unlike in the queued payload.
  EXPECT_EQ(user.fullName, QStringLiteral("Sara Ali"));
  EXPECT_EQ(user.phoneNumber, QStringLiteral("00771234"));
  // The offline_id of the queued registration also serves as clinic, partner organisation and
  // tenant, so the local data and the queued write carry one identifier.
  EXPECT_EQ(user.clinicId, QStringLiteral("uuid-1"));
  EXPECT_EQ(user.partnerOrganizationId, QStringLiteral("uuid-1"));
  EXPECT_EQ(user.facilityType, QStringLiteral("clinic"));
  // The user comes back through its stored map: no bio and no fee read as incomplete.
  EXPECT_TRUE(user.isProfileIncomplete);

  // The second uuid: the first went to the registration itself.
  EXPECT_EQ(stored(session_keys::accessToken), QStringLiteral("offline_token_uuid-2"));
  EXPECT_EQ(stored(session_keys::tenantId), QStringLiteral("uuid-1"));
  EXPECT_EQ(stored(session_keys::tenantHeaderFallback), QStringLiteral("uuid-1"));
  EXPECT_FALSE(storage->values.contains(session_keys::savedPassword));
  EXPECT_TRUE(log.contains(LogLevel::warning, QStringLiteral("Offline registration initiated "
                                                             "for: +9670771234 (PHARMACY)")));
  // The new account can sign in offline at once.
  EXPECT_EQ(test::await(repo->login(QStringLiteral("+9670771234"), kPassword)), user);
}

TEST_F(AuthRepositoryTest, RegistrationWithTheServerUnreachableIsQueuedAsWell) {
  server.on("POST", "/api/auth/register/", Reply::stall());
  // As in the sign-in test, the short third timeout ends the wait for a reply that does not come.
  auto slowClient = makeClient(server.baseUrl(), systemClock(), {5s, 5s, 150ms});
  auto slowRepo = makeRepository(*slowClient);

  const UserProfile user = test::await(slowRepo->registerAccount(
      registration(QStringLiteral("0771234567"), QStringLiteral("HOSPITAL_ADMIN"))));

  // The request was sent first and queued only after the timeout, with the same priority as a
  // registration started offline.
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].priority, 100);
  // The role decides these fields: HOSPITAL_ADMIN gives a hospital without a partner organisation,
  // whereas PHARMACY above gave a clinic with one.
  EXPECT_EQ(user.facilityType, QStringLiteral("hospital"));
  EXPECT_FALSE(user.partnerOrganizationId);
  // That warning belongs to registrations that begin without a network. This one began online, so
  // it must be absent.
  EXPECT_FALSE(log.contains(LogLevel::warning, QStringLiteral("Offline registration initiated "
                                                              "for: +967771234567 "
                                                              "(HOSPITAL_ADMIN)")));
}

// A sign-up that the outbox did not keep is no sign-up: nothing is stored
// and nobody is signed in.
TEST_F(AuthRepositoryTest, RegistrationTheOutboxDidNotKeepFailsAndSignsNobodyIn) {
  goOffline();
  queueFails = true;
  // The outbox's exception passes through unchanged. The empty storage and boxes below hold only
  // if queueing comes before the first local write.
  EXPECT_THROW(test::await(repo->registerAccount(
                   registration(QStringLiteral("0771234567"), QStringLiteral("DOCTOR")))),
               std::runtime_error);
  EXPECT_TRUE(storedSessionKeys().isEmpty());
  EXPECT_TRUE(boxes.credentials().isEmpty());
  EXPECT_TRUE(boxes.profiles().isEmpty());
}

TEST_F(AuthRepositoryTest, RegistrationFailureTexts) {
  // The server has answered in each of these cases, even with the 500. An answer is final and is
  // shown to the user; queueing is for a server that gives none.
  const std::vector<std::pair<Reply, QString>> cases = {
      {Reply::json(200, {{"status", "error"}}), QStringLiteral("Registration failed.")},
      {Reply::error(400, QStringLiteral("Phone already used")),
       QStringLiteral("Phone already used")},
      {Reply::text(500, "down"), QStringLiteral("فشل إنشاء الحساب عبر الخادم.")},
  };
  for (const auto& [reply, text] : cases) {
    server.once("POST", "/api/auth/register/", reply);
    EXPECT_EQ(failureOf(repo->registerAccount(
                  registration(QStringLiteral("0771234567"), QStringLiteral("DOCTOR")))),
              text);
  }
  EXPECT_TRUE(queued.empty());
  EXPECT_TRUE(storedSessionKeys().isEmpty());
}

// --- session, current user and logout --------------------------------------

TEST_F(AuthRepositoryTest, ASessionWithoutATenantKeepsNoneFromAnEarlierSession) {
  // Leftovers of an earlier user. If they stayed, the new session would send requests under a
  // tenant that is not its own.
  storage->values.insert(session_keys::tenantId, QStringLiteral("old"));
  storage->values.insert(session_keys::tenantHeaderFallback, QStringLiteral("old"));
  // nullptr makes "clinic_id" null, which has to remove both tenant keys and the cached value, not
  // merely skip writing them.
  test::await(repo->persistSession(sessionData(nullptr)));
  EXPECT_FALSE(storage->values.contains(session_keys::tenantId));
  EXPECT_FALSE(storage->values.contains(session_keys::tenantHeaderFallback));
  EXPECT_FALSE(session.cachedTenantId());
  EXPECT_EQ(stored(session_keys::accessToken), kAccess);

  // A session of the wrong shape stores nothing.
  storage->values.clear();
  Json bad = sessionData();
  // The access token in this map is still valid. Storage stays empty only because the whole
  // session is checked before the first value is written.
  bad["refresh"] = 5;
  EXPECT_THROW(test::await(repo->persistSession(bad)), FormatError);
  bad = sessionData();
  bad["user_profile"]["clinic_id"] = 9;
  EXPECT_THROW(test::await(repo->persistSession(bad)), FormatError);
  EXPECT_TRUE(storage->values.isEmpty());
}

TEST_F(AuthRepositoryTest, CurrentUserComesFromTheServerElseFromTheStoredCopy) {
  EXPECT_FALSE(test::await(repo->fetchCurrentUser()));  // 404 and nothing stored

  ServerJson fresh = serverUser();
  fresh["full_name"] = "Sara Updated";
  server.on("GET", "/api/profile/", Reply::success(fresh));
  const auto user = test::await(repo->fetchCurrentUser());
  ASSERT_TRUE(user);
  EXPECT_EQ(user->fullName, QStringLiteral("Sara Updated"));
  // A successful fetch also replaces the stored copy, which the failing and offline calls below
  // then return.
  EXPECT_EQ(boxes.profiles().get(QStringLiteral("current_user")), userProfileToJson(*user));

  server.on("GET", "/api/profile/", Reply::text(500, "down"));
  // A server error is hidden from the caller as long as a stored user exists.
  EXPECT_EQ(test::await(repo->fetchCurrentUser()), user);

  // Forgets the requests made so far, so the check below speaks for the offline call alone.
  server.clearReceived();
  goOffline();
  EXPECT_EQ(test::await(repo->fetchCurrentUser()), user);
  EXPECT_TRUE(server.received().isEmpty());

  // A stored map that is no user object fails the call.
  boxes.profiles().put(QStringLiteral("current_user"), Json{{"role", 3}});
  EXPECT_THROW(test::await(repo->fetchCurrentUser()), FormatError);
}

// A reply whose user is no user object (a list, a map without "id" or
// "role") replaces nothing: a doctor must not come back as a patient.
TEST_F(AuthRepositoryTest, AMalformedServerUserNeverReplacesTheStoredOne) {
  // A good profile is stored first, so there is something that a bad reply could overwrite.
  server.on("GET", "/api/profile/", Reply::success(serverUser()));
  const auto doctor = test::await(repo->fetchCurrentUser());
  ASSERT_TRUE(doctor);
  // In order: a list, an empty object, a user without "id" and a user without "role".
  const ServerJson malformed[] = {ServerJson::array({1, 2, 3}), ServerJson::object(),
                                  ServerJson{{"username", "x"}, {"role", "DOCTOR"}},
                                  ServerJson{{"id", 31}, {"username", "x"}}};
  for (const ServerJson& user : malformed) {
    SCOPED_TRACE(user.dump());
    server.on("GET", "/api/profile/", Reply::success(user));
    // The fetch does not throw: the bad reply is dropped and the stored doctor is returned.
    EXPECT_EQ(test::await(repo->fetchCurrentUser()), doctor);

    // This local hides the fixture's SessionManager of the same name inside the loop.
    ServerJson session = sessionData();
    session["user_profile"] = user;
    server.on("POST", "/api/token/", Reply::success(session));
    // Without clearing, the absence of a token after the login would say nothing about this round.
    storage->values.clear();
    // A login has no stored user to fall back to, so the same bad object makes it fail. The type
    // of the exception is left open.
    EXPECT_ANY_THROW(test::await(repo->login(QStringLiteral("sara"), kPassword)));
    EXPECT_FALSE(storage->values.contains(session_keys::accessToken));
    EXPECT_EQ(boxes.profiles().get(QStringLiteral("current_user")), userProfileToJson(*doctor));
  }
  EXPECT_TRUE(log.contains(LogLevel::warning,
                           QStringLiteral("Current user not refreshed; the stored user stands")));
}

// The offset to the server's clock was measured at one user's sign-in; the
// next user's requests are not stamped with it.
TEST_F(AuthRepositoryTest, TheServerClockOffsetEndsWithTheSession) {
  // Unlike the client from makeClient, this one reads the live offset, so a stale value would show
  // up in the header of its next request.
  ApiClientConfig config;
  config.serverAddress = server.baseUrl();
  config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
  config.clockOffset = [] { return serverClockOffset(); };
  ApiClient offsetClient(config, session, clock);
  auto repository = makeRepository(offsetClient);
  ServerJson first = sessionData();
  // The server is one hour ahead, 3,600,000 ms, far too much to be mistaken for delay within the
  // test.
  first["server_timestamp"] = clock.nowMs() + 3'600'000;
  server.once("POST", "/api/token/", Reply::success(first));
  test::await(repository->login(QStringLiteral("sara"), kPassword));
  ASSERT_EQ(serverClockOffset(), 3'600'000);

  // The server ends the session: a 401 whose refresh is refused.
  server.on("GET", "/api/ping/", Reply::error(401, QStringLiteral("expired")));
  server.on("POST", "/api/token/refresh/", Reply::error(401, QStringLiteral("invalid")));
  // The 401 makes the client try a refresh. That is refused too, so the call throws and the
  // session is cleared, with the offset going along with it.
  EXPECT_ANY_THROW(test::await(offsetClient.get(QStringLiteral("ping/"))));
  ASSERT_FALSE(storage->values.contains(session_keys::accessToken));

  // The next user signs in without a server time.
  server.clearReceived();
  server.once("POST", "/api/token/", Reply::success(sessionData()));
  test::await(repository->login(QStringLiteral("badr"), kPassword));
  const auto sent = server.received("POST", "/api/token/");
  ASSERT_EQ(sent.size(), 1);
  // The plain time of the fake clock. Had the offset survived, the header would be 3,600,000
  // higher.
  EXPECT_EQ(sent[0].header("X-Timestamp"), QByteArray::number(clock.nowMs()));
  EXPECT_EQ(serverClockOffset(), 0);
}

TEST_F(AuthRepositoryTest, LogoutClearsTheSessionSavedSignInAndTenantHeaderButKeepsCredentials) {
  server.on("POST", "/api/token/", Reply::success(sessionData()));
  test::await(repo->login(QStringLiteral("sara"), kPassword));
  // The identifier belongs to the device and not to the user, so it is the one entry that must
  // survive the logout.
  storage->values.insert(session_keys::deviceId, QStringLiteral("device-1"));
  // Created after the login, so it counts just what the logout emits.
  QSignalSpy signedOut(&session, &SessionManager::sessionEvent);

  test::await(repo->logout());

  EXPECT_EQ(storage->values.keys(), QStringList{session_keys::deviceId});
  EXPECT_EQ(signedOut.count(), 1);
  // Keeping the credential lets the same user sign in offline after a logout.
  EXPECT_TRUE(boxes.credentials().contains(QStringLiteral("sara")));
  // The tenant header key goes last, after the session itself has been cleared.
  EXPECT_EQ(storage->calls.last(), QStringLiteral("remove:X-Tenant-ID"));
}

TEST(OfflineSession, BothTokensAreOneOfflineTokenAndTheUserMap) {
  UserProfile u;
  u.id = 3;
  // The uuid source is passed in here, so the whole map can be compared. One uuid serves both
  // tokens, and the extra flag marks the session as made on the device.
  const Json session = buildOfflineSession(u, [] { return QStringLiteral("abc"); });
  EXPECT_EQ(dumpCompact(session), dumpCompact(Json{{"access", "offline_token_abc"},
                                                   {"refresh", "offline_token_abc"},
                                                   {"user_profile", userProfileToJson(u)},
                                                   {"_is_offline_session", true}}));
  // Without a source the uuid cannot be foreseen, so the prefix is all that can be checked.
  EXPECT_TRUE(buildOfflineSession(u)["access"].get<std::string>().starts_with("offline_token_"));
}

}  // namespace
}  // namespace hc
