// A write queued under an offline sign-in reaches the server once the user
// signs in online again: the reconnect pushes nothing under the offline
// session (no server session) and leaves that session as it is, and the next
// online sign-in delivers the write, once, to the user's facility.
// Real auth repository, notifier, sync engine and boxes; the platform
// (connectivity, secure storage, Google, clock) is faked.

#include "auth_test_fixture.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/server_clock.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/outbox_types.h"
#include "core/offline/sync_engine.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "shell/auth/auth_notifier.h"
#include "shell/auth/auth_redirect_feed.h"
#include "shell/auth/auth_repository.h"
#include "shell/auth/sign_in_outbox_flush.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_google_sign_in_client.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_crash_reporter.h"

#include "store/aes_box_cipher.h"
#include "store/zorel.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace hc {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::ServerJson;

const QString kLogin = QStringLiteral("+967771234567");
const QString kSyncPassword = QStringLiteral("Pa55:w0rd-7x");
const QByteArray kSyncAccess = "access-TOKEN-a81f";

ServerJson syncSessionData() {
  return {{"access", kSyncAccess.toStdString()},
          {"refresh", "refresh-TOKEN-c2d9"},
          {"user_profile",
           {{"id", 31},
            {"username", kLogin.toStdString()},
            {"role", "DOCTOR"},
            {"full_name", "Sara"},
            {"clinic_id", "clinic-7"}}}};
}

class OfflineSignInSyncTest : public ::testing::Test {
 protected:
  OfflineSignInSyncTest() {
    auto source = std::make_unique<test::FakeConnectivitySource>(QStringList{"wifi"});
    connectivity = source.get();
    testing::installConnectivitySource(std::move(source));
    setServerClockOffset(0);
    serve();

    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64(0); };
    client = std::make_shared<ApiClient>(config, session, clock);

    // One store for the identity and outbox boxes, as in the application.
    registerOutboxAdapters(identity.store);
    const auto key = store::Zorel::generateSecureKey();
    outbox = std::make_shared<OutboxBoxes>(
        identity.store,
        [key]() -> QCoro::Task<std::shared_ptr<store::BoxCipher>> {
          co_return std::make_shared<store::AesBoxCipher>(key);
        },
        outboxDir.filePath(QStringLiteral("documents")));
    // The application's engine: it asks the platform whether it is offline.
    engine = std::make_shared<SyncEngine>(client, outbox, session, clock);
    engine->start();
    locator.registerLazySingleton<SyncEngine>([this] { return engine; });

    repository = std::make_shared<ServerAuthRepository>(ServerAuthRepository::Dependencies{
        .client = *client,
        .session = session,
        .queueMutation = [this](QString endpoint, QString method, Json payload,
                                int priority) -> QCoro::Task<> {
          co_await engine->queueOfflineMutation(endpoint, method, payload, priority);
        },
        .store = identity.store,
        .clock = clock,
    });
    notifier = std::make_unique<AuthNotifier>(
        repository, session, std::make_shared<test::FakeGoogleSignInClient>(),
        [](std::optional<UserProfile>) -> QCoro::Task<> { co_return; });
    feed = std::make_unique<AuthRedirectFeed>(*notifier);
    // As the composition root wires it.
    flushOutboxOnSignIn(*feed, [this] { return flushRegisteredOutbox(locator); });
    QCoreApplication::processEvents();  // the notifier's restore: no saved session
  }

  ~OfflineSignInSyncTest() override {
    feed.reset();
    notifier.reset();
    repository.reset();
    engine.reset();
    outbox.reset();
    testing::installConnectivitySource(nullptr);
    testing::resetLocaleNotifier();  // a refusal is told in the interface's language
    setServerClockOffset(0);
  }

  // The server accepts only the token it issued: a session made on the device
  // is refused, and so is its refresh token.
  void serve() {
    server.on("POST", "/api/token/", Reply::success(syncSessionData()));
    server.on("POST", "/api/token/refresh/", Reply::error(401, QStringLiteral("Token is invalid")));
    server.on("GET", "/api/sync/pull/", [](const ReceivedRequest& r) {
      if (r.header("Authorization") != "Bearer " + kSyncAccess)
        return Reply::error(401, QStringLiteral("Token is invalid"));
      return Reply::json(200, {{"status", "success"},
                               {"delta", ServerJson::object()},
                               {"tombstones", ServerJson::object()},
                               {"server_timestamp", "2026-01-15T09:00:00Z"}});
    });
    server.on("POST", "/api/sync/push/", [this](const ReceivedRequest& r) {
      if (r.header("Authorization") != "Bearer " + kSyncAccess)
        return Reply::error(401, QStringLiteral("Token is invalid"));
      ServerJson results = ServerJson::array();
      const ServerJson body = r.json();
      for (const auto& m : body["mutations"]) {
        delivered.push_back(
            {m["mutation_id"].get<std::string>(), r.header("X-Tenant-ID"), m["payload"], {}});
        results.push_back({{"mutation_id", m["mutation_id"]}, {"status", "COMMITTED"}});
      }
      return Reply::json(200, {{"status", "success"}, {"results", results}});
    });
  }

  size_t outboxSize() { return test::await(outbox->openOutboxBox(outbox_box::records))->length(); }
  void waitForIdleEngine() {
    ASSERT_TRUE(test::waitUntil([this] { return !engine->isSyncing(); }));
  }

  struct Delivery {
    std::string mutationId;
    QByteArray tenant;
    ServerJson payload;
    QByteArray token;
  };

  test::LogCapture log;
  test::ScopedCrashReporter crash;
  test::LoopbackServer server;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{storage};
  test::FakeClock clock;
  test::IdentityBoxes identity;
  QTemporaryDir outboxDir;
  test::FakeConnectivitySource* connectivity = nullptr;
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<OutboxBoxes> outbox;
  std::shared_ptr<SyncEngine> engine;
  ServiceLocator locator;
  std::shared_ptr<ServerAuthRepository> repository;
  std::unique_ptr<AuthNotifier> notifier;
  std::unique_ptr<AuthRedirectFeed> feed;
  std::vector<Delivery> delivered;
};

TEST_F(OfflineSignInSyncTest, AWriteQueuedOfflineIsDeliveredOnceAfterTheNextOnlineSignIn) {
  // Signed in online once: the offline credential is stored. Then signed out.
  test::await(notifier->login(kLogin, kSyncPassword));
  ASSERT_TRUE(notifier->state().isAuthenticated)
      << notifier->state().errorMessage.value_or(QString()).toStdString();
  waitForIdleEngine();
  test::await(notifier->logout());
  ASSERT_FALSE(feed->current().signedIn);

  // Offline: signed in with the stored credential, on a session of this machine.
  connectivity->report({connection_kind::none});
  test::await(notifier->login(kLogin, kSyncPassword));
  ASSERT_TRUE(feed->current().signedIn)
      << notifier->state().errorMessage.value_or(QString()).toStdString();
  ASSERT_TRUE(storage->values.value(session_keys::accessToken).startsWith(kOfflineTokenPrefix));
  EXPECT_EQ(storage->values.value(session_keys::tenantId), QStringLiteral("clinic-7"));

  Json write{{"patient_id", "pat-4"}, {"chief_complaint", "fever"}};
  const QueuedMutation queued =
      test::await(engine->queueOfflineMutation("appointments/", "POST", write, 90));
  waitForIdleEngine();
  EXPECT_EQ(outboxSize(), 1u);
  const int requestsWhileOffline = server.received().size();

  // Back online: the machine's session is not ended (the server knows none of
  // its tokens, and no refresh is tried), nothing is pushed under it, and the
  // write waits for the next sign-in with the server.
  connectivity->report({connection_kind::wifi});
  waitForIdleEngine();
  EXPECT_TRUE(feed->current().signedIn);
  EXPECT_TRUE(server.received("POST", "/api/sync/push/").isEmpty());
  EXPECT_TRUE(server.received("POST", "/api/token/refresh/").isEmpty());
  EXPECT_GE(server.received().size(), requestsWhileOffline);
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(outboxSize(), 1u);

  // Signed in online: the write goes without another enqueue or network change.
  test::await(notifier->logout());
  test::await(notifier->login(kLogin, kSyncPassword));
  ASSERT_TRUE(feed->current().signedIn)
      << notifier->state().errorMessage.value_or(QString()).toStdString();
  ASSERT_TRUE(test::waitUntil([this] { return outboxSize() == 0 && !engine->isSyncing(); }));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].mutationId, queued.mutationId.toStdString());
  EXPECT_EQ(delivered[0].tenant, "clinic-7");
  EXPECT_EQ(delivered[0].payload["chief_complaint"], "fever");
  EXPECT_EQ(delivered[0].payload["offline_id"], toStd(queued.offlineId));
  EXPECT_TRUE(test::await(outbox->openOutboxBox(outbox_box::deadLetters))->isEmpty());
}

// Two users of one machine: A of facility clinic-7, B of none. When the
// server ends A's session, nothing of A's (tenant, queued writes) reaches the
// server under B's session; A's write goes, once, when A signs in again.
TEST_F(OfflineSignInSyncTest, AForcedSignOutLeavesNothingOfItsFacilityToTheNextUser) {
  struct Sent {
    QByteArray path;
    QByteArray tenant;
    QByteArray token;
  };
  std::vector<Sent> sent;
  QSet<QByteArray> valid;
  int issued = 0;
  const auto tokenOf = [](const ReceivedRequest& r) { return r.header("Authorization").mid(7); };
  server.on("POST", "/api/token/", [&](const ReceivedRequest& r) {
    const std::string user = r.json()["username"].get<std::string>();
    const std::string token = "token-" + user + "-" + std::to_string(++issued);
    valid.insert(QByteArray::fromStdString(token));
    ServerJson profile{{"id", user == "amal" ? 31 : 32}, {"username", user}, {"role", "DOCTOR"}};
    if (user == "amal") profile["clinic_id"] = "clinic-7";
    return Reply::success(
        {{"access", token}, {"refresh", "refresh-" + token}, {"user_profile", profile}});
  });
  server.on("GET", "/api/sync/pull/", [&](const ReceivedRequest& r) {
    sent.push_back({"pull", r.header("X-Tenant-ID"), tokenOf(r)});
    if (!valid.contains(tokenOf(r))) return Reply::error(401, QStringLiteral("Token is invalid"));
    return Reply::json(200, {{"status", "success"},
                             {"delta", ServerJson::object()},
                             {"tombstones", ServerJson::object()},
                             {"server_timestamp", "t"}});
  });
  server.on("POST", "/api/sync/push/", [&](const ReceivedRequest& r) {
    sent.push_back({"push", r.header("X-Tenant-ID"), tokenOf(r)});
    if (!valid.contains(tokenOf(r))) return Reply::error(401, QStringLiteral("Token is invalid"));
    ServerJson results = ServerJson::array();
    const ServerJson body = r.json();
    for (const auto& m : body["mutations"]) {
      delivered.push_back(
          {m["mutation_id"].get<std::string>(), r.header("X-Tenant-ID"), m["payload"], tokenOf(r)});
      results.push_back({{"mutation_id", m["mutation_id"]}, {"status", "COMMITTED"}});
    }
    return Reply::json(200, {{"status", "success"}, {"results", results}});
  });

  // A signs in, then saves while the network is gone.
  test::await(notifier->login(QStringLiteral("amal"), kSyncPassword));
  ASSERT_TRUE(feed->current().signedIn);
  waitForIdleEngine();
  connectivity->report({connection_kind::none});
  Json write{{"patient_id", "pat-4"}, {"chief_complaint", "fever"}};
  const QueuedMutation queued =
      test::await(engine->queueOfflineMutation("appointments/", "POST", write, 90));
  waitForIdleEngine();

  // Meanwhile the server ended A's session: back online, the refresh is
  // refused and A is signed out.
  valid.clear();
  connectivity->report({connection_kind::wifi});
  ASSERT_TRUE(test::waitUntil([this] { return !feed->current().signedIn; }));
  waitForIdleEngine();

  // B, without a facility, signs in on the same machine.
  const auto firstOfB = server.received().size();
  sent.clear();
  test::await(notifier->login(QStringLiteral("badr"), kSyncPassword));
  ASSERT_TRUE(feed->current().signedIn);
  ASSERT_TRUE(test::waitUntil([&] { return !sent.empty(); }));  // the sign-in's push
  waitForIdleEngine();
  EXPECT_TRUE(delivered.empty()) << "A's write never goes under B's session";
  EXPECT_EQ(outboxSize(), 1u);
  const auto requestsOfB = server.received().mid(firstOfB);
  ASSERT_FALSE(requestsOfB.isEmpty());
  for (const auto& r : requestsOfB) {
    EXPECT_FALSE(r.hasHeader("X-Tenant-ID")) << r.path.toStdString() << " carries a tenant";
  }

  // A signs in again: the write goes, once, under A's facility and session.
  test::await(notifier->logout());
  test::await(notifier->login(QStringLiteral("amal"), kSyncPassword));
  ASSERT_TRUE(test::waitUntil([this] { return outboxSize() == 0 && !engine->isSyncing(); }));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].mutationId, queued.mutationId.toStdString());
  EXPECT_EQ(delivered[0].tenant, "clinic-7");
  EXPECT_TRUE(delivered[0].token.startsWith("token-amal-"));
  EXPECT_TRUE(test::await(outbox->openOutboxBox(outbox_box::deadLetters))->isEmpty());
}

// An account registered offline goes by itself when the network returns,
// under no one's session; the server's refusal is told to that user at their
// next online sign-in, and the account's offline sign-in goes with it.
TEST_F(OfflineSignInSyncTest, AnOfflineSignUpIsSentOnItsOwnAndItsRefusalShownAtTheNextSignIn) {
  const QString password = QStringLiteral("N3w-acc0unt!");
  server.on("POST", "/api/auth/register/",
            Reply::error(400, QStringLiteral("Phone already registered")));
  connectivity->report({connection_kind::none});
  RegistrationRequest request;
  request.firstName = QStringLiteral("Huda");
  request.lastName = QStringLiteral("Saleh");
  request.password = password;
  request.phoneCode = QStringLiteral("+967");
  request.phone = QStringLiteral("0771234567");
  request.role = QStringLiteral("DOCTOR");
  test::await(repository->registerAccount(request));
  waitForIdleEngine();
  EXPECT_EQ(outboxSize(), 1u);
  ASSERT_TRUE(identity.credentials().contains(kLogin));

  connectivity->report({connection_kind::wifi});
  ASSERT_TRUE(test::waitUntil([this] { return outboxSize() == 0 && !engine->isSyncing(); }));
  const auto registrations = server.received("POST", "/api/auth/register/");
  ASSERT_EQ(registrations.size(), 1);
  EXPECT_FALSE(registrations[0].hasHeader("Authorization"));
  EXPECT_FALSE(registrations[0].hasHeader("X-Tenant-ID"));
  EXPECT_EQ(registrations[0].json()["password"], toStd(password));
  for (const auto& push : server.received("POST", "/api/sync/push/"))
    EXPECT_FALSE(push.body.contains(password.toUtf8()));

  // The next online sign-in tells the user why, without asking the server.
  server.clearReceived();
  test::await(notifier->login(kLogin, password));
  EXPECT_FALSE(feed->current().signedIn);
  EXPECT_TRUE(notifier->state().errorMessage.value_or(QString()).contains(
      QStringLiteral("Phone already registered")));
  EXPECT_TRUE(server.received("POST", "/api/token/").isEmpty());
  EXPECT_FALSE(identity.credentials().contains(kLogin));

  // Said once: the next attempt is the server's to answer.
  test::await(notifier->login(kLogin, password));
  EXPECT_EQ(server.received("POST", "/api/token/").size(), 1);
  waitForIdleEngine();  // the sign-in's push
}

}  // namespace
}  // namespace hc
