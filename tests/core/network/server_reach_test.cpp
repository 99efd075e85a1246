// The server client tells the connectivity watcher whether the API host
// answers, and serves as its probe: a server that stops makes the state
// offline, and a probe finds it again when it is back.

#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/offline/connectivity_watcher.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class ServerReachClientTest : public ::testing::Test {
 protected:
  ServerReachClientTest() {
    auto platform = std::make_unique<test::FakeConnectivitySource>(QStringList{u"wifi"_s});
    watcher = std::make_unique<ConnectivityWatcher>(std::move(platform));
    startServer(0);
    ApiClientConfig config;
    config.serverAddress = server->baseUrl();
    config.connectivity = watcher.get();
    client = std::make_unique<ApiClient>(std::move(config), session, clock);
  }

  void startServer(quint16 port) {
    server = std::make_unique<test::LoopbackServer>(port);
    server->setSigningKey({});
    server->on("GET", u"/api/ping/"_s, test::Reply::json(200, {{"status", "success"}}));
    server->on("GET", u"/api/missing/"_s, test::Reply::error(404, u"Not found"_s));
  }

  // The request's failure, or none.
  std::optional<ApiClientError> get(const QString& path) {
    try {
      test::await(client->get(path));
    } catch (const ApiClientError& e) {
      return e;
    }
    return std::nullopt;
  }
  bool offline() const { return isOfflineList(watcher->currentKinds()); }

  test::FakeClock clock;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{storage};
  std::unique_ptr<ConnectivityWatcher> watcher;
  std::unique_ptr<test::LoopbackServer> server;
  std::unique_ptr<ApiClient> client;
};

TEST_F(ServerReachClientTest, AStoppedServerIsOfflineUntilAProbeFindsItBack) {
  ASSERT_TRUE(server->listening());
  const quint16 port = server->port();
  QSignalSpy changes(watcher.get(), &ConnectivityWatcher::connectivityChanged);
  EXPECT_TRUE(watcher->hasServerProbe());

  // Any reply is an answer, an error status too.
  EXPECT_FALSE(get(u"ping/"_s));
  EXPECT_TRUE(get(u"missing/"_s));
  EXPECT_EQ(watcher->serverReach(), ServerReach::answering);
  EXPECT_EQ(changes.count(), 0);

  server.reset();  // stopped: the connection is refused
  const auto refused = get(u"ping/"_s);
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->isUnanswered());
  EXPECT_TRUE(offline());
  ASSERT_EQ(changes.count(), 1);
  ASSERT_EQ(watcher->nextProbeDelay(), std::chrono::seconds(2));

  // The first probe finds nobody either.
  clock.advance(std::chrono::seconds(2));
  ASSERT_TRUE(test::waitUntil([&] { return watcher->nextProbeDelay().has_value(); }));
  EXPECT_EQ(watcher->nextProbeDelay(), std::chrono::seconds(4));
  EXPECT_TRUE(offline());

  startServer(port);  // started again where the client looks for it
  ASSERT_TRUE(server->listening());
  clock.advance(std::chrono::seconds(4));
  ASSERT_TRUE(test::waitUntil([&] { return !offline(); }));
  ASSERT_EQ(changes.count(), 2);
  EXPECT_EQ(changes.at(1).at(0).toStringList(), QStringList{u"wifi"_s});
  // The probe is a plain GET of the API base, without the session's headers.
  ASSERT_EQ(server->received().size(), 1);
  EXPECT_EQ(server->received()[0].path, u"/api/"_s);
  EXPECT_TRUE(server->received()[0].header("Authorization").isEmpty());
}

TEST_F(ServerReachClientTest, AnotherHostsSilenceSaysNothingAboutTheServer) {
  const auto failed = get(u"http://127.0.0.1:9/elsewhere"_s);
  ASSERT_TRUE(failed);
  EXPECT_FALSE(offline());
  EXPECT_EQ(watcher->serverReach(), ServerReach::unknown);
}

}  // namespace
}  // namespace hc
