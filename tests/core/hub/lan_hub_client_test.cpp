// The client side of the hub: discovery by broadcast (on loopback) and the
// queue display's refresh and tick.

#include "core/hub/lan_hub_client.h"

#include "core/app_settings.h"
#include "core/hub/local_hub_token.h"
#include "core/offline/connectivity_watcher.h"

#include "hub_test_support.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace hc {
namespace {

using namespace std::chrono_literals;

// Exercises hub discovery and the queue display over real loopback sockets, with time under a fake
// clock. The discovery tests call discoverLanHub directly, with plain UDP sockets playing the
// hubs. The fixture starts a real LanHub on ports the system picks, seeds its appointments box and
// points a QueueDisplayHub at it; results are read from RecordingHost, from the display's flag and
// address, and from the captured log. Hub and display share one clock and one signing key, so
// their daily tokens agree unless a test gives the display another clock. Later tests swap in a
// silent socket or another HTTP server.
QByteArray readOne(QUdpSocket& socket, QHostAddress* sender = nullptr, quint16* port = nullptr) {
  // Sized from the waiting datagram, because readDatagram discards whatever does not fit the
  // buffer. Call it only when a datagram is pending.
  QByteArray datagram(static_cast<qsizetype>(socket.pendingDatagramSize()), Qt::Uninitialized);
  socket.readDatagram(datagram.data(), datagram.size(), sender, port);
  return datagram;
}

TEST(DiscoverLanHubTest, FirstHubToAnswerWinsAndOtherDatagramsAreIgnored) {
  // A stand-in for the broadcast: the request reaches one socket, and
  // answers come back from several machines (loopback addresses).
  QUdpSocket listener;
  ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
  QUdpSocket notAHub, brokenHub, firstHub, secondHub;
  ASSERT_TRUE(notAHub.bind(QHostAddress(QStringLiteral("127.0.0.4")), 0));
  ASSERT_TRUE(brokenHub.bind(QHostAddress(QStringLiteral("127.0.0.5")), 0));
  ASSERT_TRUE(firstHub.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
  ASSERT_TRUE(secondHub.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
  QByteArray request;
  QObject::connect(&listener, &QUdpSocket::readyRead, [&] {
    QHostAddress sender;
    quint16 port = 0;
    request = readOne(listener, &sender, &port);
    notAHub.writeDatagram("SOMETHING_ELSE", sender, port);
    brokenHub.writeDatagram("\xffQUENOR_HUB_HERE", sender, port);
    // Blanks around the word and text after it are tolerated: this still counts as a hub's answer.
    firstHub.writeDatagram("  QUENOR_HUB_HERE v2\n", sender, port);
    secondHub.writeDatagram("QUENOR_HUB_HERE", sender, port);
  });

  HubClientOptions o;
  o.broadcastAddress = QHostAddress::LocalHost;
  o.discoveryPort = listener.localPort();
  EXPECT_EQ(test::await(discoverLanHub(o)), QStringLiteral("127.0.0.2"));
  EXPECT_EQ(request, "QUENOR_HUB_DISCOVER");
}

TEST(DiscoverLanHubTest, NoHubGivesNoneAfterTheWait) {
  QUdpSocket silent;  // receives the request, never answers
  ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
  test::FakeClock clock;
  HubClientOptions o;
  o.broadcastAddress = QHostAddress::LocalHost;
  o.discoveryPort = silent.localPort();
  o.clock = &clock;
  // A QCoro task runs at once up to its first suspension, so the request goes out here. Keeping
  // the task instead of awaiting it lets the test move the clock while discovery is waiting.
  QCoro::Task<std::optional<QString>> discovery = discoverLanHub(o);
  ASSERT_TRUE(test::waitUntil([&] { return silent.hasPendingDatagrams(); }));
  // No wait is set in the options, so the default of 3 s applies: still open at 2999 ms, over at
  // 3000 ms.
  clock.advance(2999ms);
  EXPECT_FALSE(discovery.isReady());
  clock.advance(1ms);
  EXPECT_EQ(test::await(std::move(discovery)), std::nullopt);
  // An ended discovery must leave nothing scheduled on the clock.
  EXPECT_EQ(clock.pendingCount(), 0u);
}

// --- the queue display ---------------------------------------------------------

class RecordingHost : public QueueDisplayHost {
 public:
  // Only counts the call. The co_return makes this a coroutine that is finished as soon as it is
  // called, so an awaiting display goes straight on.
  QCoro::Task<> refreshAll() override {
    ++refreshes;
    co_return;
  }
  void applyHubQueue(const Json& current, const Json& waiting, long long total) override {
    // The three arguments are kept as one object, so that a test can compare a whole call with
    // expectedQueue().
    applied.push_back(Json{{"current", current}, {"waiting", waiting}, {"total", total}});
  }
  int refreshes = 0;
  std::vector<Json> applied;
};

class QueueDisplayHubTest : public ::testing::Test, public test::CacheBoxFixture {
 protected:
  // Neither hub nor display gets a key through its options here. The key is set in the application
  // settings, which are global, so the destructor has to put them back.
  QueueDisplayHubTest() {
    AppSettings settings;
    settings.requestSigningKey = QStringLiteral("display-test-key");
    setAppSettings(settings);
  }
  ~QueueDisplayHubTest() override {
    // The display goes first, while the hub and the host it refers to still exist. `hub` is null
    // if SetUp never got as far as creating it.
    display.reset();
    if (hub) hub->stop();
    hc::testing::installConnectivitySource(nullptr);
    setAppSettings(AppSettings{});
  }

  void SetUp() override {
    LanHubOptions o;
    o.address = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port; clientOptions() reads the real numbers back.
    o.httpPort = 0;
    o.discoveryPort = 0;
    o.clock = &clock;
    o.openBox = [this](const QString& name) { return openCacheBox(name); };
    hub = std::make_unique<LanHub>(o);
    test::await(hub->start());
    ASSERT_TRUE(hub->isRunning());
    // Has to follow start(): the hub's ports, which clientOptions() copies, are not known before
    // it.
    display = std::make_unique<QueueDisplayHub>(host, clientOptions());
    putRows("appointments_ssot", {{"1", Json{{"id", 1}, {"status", "waiting"}}},
                                  {"2", Json{{"id", 2}, {"status", "with_doctor"}}}});
  }

  // Gives a new copy on each call, so a test can change one field and build a display of its own.
  // Needs a started hub.
  HubClientOptions clientOptions() {
    HubClientOptions o;
    o.broadcastAddress = QHostAddress::LocalHost;
    o.discoveryPort = hub->discoveryPort();
    o.httpPort = hub->httpPort();
    o.discoveryWait = 2s;
    o.clock = &clock;
    return o;
  }

  // Can be called again in mid-test: the new source takes the place of the one before.
  void setOnline(bool online) {
    hc::testing::installConnectivitySource(std::make_unique<test::FakeConnectivitySource>(
        online ? QStringList{QStringLiteral("wifi")} : QStringList{QStringLiteral("none")}));
  }

  // What the hub makes of the two seeded rows: the one with the doctor is current, the other
  // waits, and the total counts both.
  static Json expectedQueue() {
    return Json{{"current", Json::array({Json{{"id", 2}, {"status", "with_doctor"}}})},
                {"waiting", Json::array({Json{{"id", 1}, {"status", "waiting"}}})},
                {"total", 2}};
  }

  // Declared before the hub and the display, which keep a pointer to it, and so destroyed after
  // them.
  test::FakeClock clock{QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::LocalTime)};
  RecordingHost host;
  std::unique_ptr<LanHub> hub;
  std::unique_ptr<QueueDisplayHub> display;
};

// Offline, one refresh goes the whole way: discovery, fetch with the token, then applyHubQueue.
// The server path, refreshAll, is not touched.
TEST_F(QueueDisplayHubTest, OfflineFirstRefreshFindsTheHubAndShowsItsQueue) {
  setOnline(false);
  int changes = 0;
  QObject::connect(display.get(), &QueueDisplayHub::changed, [&] { ++changes; });
  test::await(display->refreshLiveQueue());
  EXPECT_TRUE(display->usingLocalHub());
  EXPECT_EQ(display->hubAddress(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(changes, 2);  // the flag, then the address
  ASSERT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(host.applied[0], expectedQueue());
  EXPECT_EQ(host.refreshes, 0);
}

TEST_F(QueueDisplayHubTest, OnlineFirstRefreshLoadsFromTheServer) {
  setOnline(true);
  test::await(display->refreshLiveQueue());
  EXPECT_FALSE(display->usingLocalHub());
  EXPECT_EQ(host.refreshes, 1);
  EXPECT_TRUE(host.applied.empty());
}

// The ticks build on each other, as the flag left by one picks the branch of the next. The counts
// add up: `applied` goes 1, 2, 2, 2 and `refreshes` 0, 0, 1, 2.
TEST_F(QueueDisplayHubTest, TickFollowsTheNetworkAndTheHubFlag) {
  // offline, not on the hub: discover and fetch.
  setOnline(false);
  test::await(display->queueDisplayTick());
  EXPECT_TRUE(display->usingLocalHub());
  EXPECT_EQ(host.applied.size(), 1u);

  // offline, on the hub: fetch only, from the known address.
  putRows("appointments_ssot", {{"3", Json{{"id", 3}, {"status", "scheduled"}}}});
  test::await(display->queueDisplayTick());
  ASSERT_EQ(host.applied.size(), 2u);
  // The total rises from 2 to 3 with the row just added, so the second fetch read the box afresh.
  EXPECT_EQ(host.applied[1].at("total"), 3);
  EXPECT_EQ(host.refreshes, 0);

  // online, on the hub: back to the server.
  setOnline(true);
  test::await(display->queueDisplayTick());
  EXPECT_FALSE(display->usingLocalHub());
  // The address is dropped together with the flag.
  EXPECT_EQ(display->hubAddress(), std::nullopt);
  EXPECT_EQ(host.refreshes, 1);

  // online, not on the hub: the front desk's refresh.
  test::await(display->queueDisplayTick());
  EXPECT_FALSE(display->usingLocalHub());
  EXPECT_EQ(host.refreshes, 2);
  EXPECT_EQ(host.applied.size(), 2u);
}

// The flag records that the display has turned to the hub, not that one was found. The next
// offline tick therefore takes the fetch-only branch and, with no address, does nothing.
TEST_F(QueueDisplayHubTest, NoHubLeavesTheFlagSetAndLaterTicksFetchNothing) {
  setOnline(false);
  HubClientOptions o = clientOptions();
  QUdpSocket silent;
  ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
  o.discoveryPort = silent.localPort();
  QueueDisplayHub lonely(host, o);
  test::LogCapture log;
  QCoro::Task<> first = lonely.queueDisplayTick();
  // The clock may move only once the request is out; the 2 s set in clientOptions() then end the
  // wait exactly.
  ASSERT_TRUE(test::waitUntil([&] { return silent.hasPendingDatagrams(); }));
  clock.advance(2s);
  test::await(std::move(first));
  EXPECT_TRUE(lonely.usingLocalHub());
  EXPECT_EQ(lonely.hubAddress(), std::nullopt);
  EXPECT_TRUE(log.contains(
      LogLevel::warning,
      QStringLiteral("Zero-Config: Could not find receptionist local hub on this Wi-Fi network.")));

  while (silent.hasPendingDatagrams()) readOne(silent);
  // The socket has been drained, so a datagram waiting after this tick could only come from the
  // tick itself.
  test::await(lonely.queueDisplayTick());
  EXPECT_FALSE(silent.hasPendingDatagrams());  // no second discovery
  EXPECT_TRUE(host.applied.empty());
  EXPECT_EQ(host.refreshes, 0);
}

TEST_F(QueueDisplayHubTest, RefusedFetchIsLoggedAndShowsNothing) {
  setOnline(false);
  // The display's clock shows the next day: its token is refused by the hub.
  test::FakeClock displayClock{QDateTime(QDate(2026, 1, 16), QTime(0, 5), Qt::LocalTime)};
  HubClientOptions o = clientOptions();
  o.clock = &displayClock;
  QueueDisplayHub late(host, o);
  test::LogCapture log;
  test::await(late.discoverHubAndFetchQueue());
  // Discovery carries no token, so the hub is found even though its HTTP side then refuses the
  // fetch.
  EXPECT_EQ(late.hubAddress(), QStringLiteral("127.0.0.1"));
  EXPECT_TRUE(host.applied.empty());
  const QStringList warnings = log.messages(LogLevel::warning);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Local queue fetch error: ")))
      << warnings[0].toStdString();
}

TEST_F(QueueDisplayHubTest, DeeplyNestedQueueFromAnImpostorIsLoggedAndShowsNothing) {
  setOnline(false);
  // Whoever answers the discovery first is asked for the queue.
  test::LoopbackServer impostor;
  // The brackets balance, so this is well-formed JSON of 200,000 bytes. Only its depth is extreme,
  // enough to exhaust the stack of a parser that recurses once per level.
  const QByteArray deep = QByteArray(100'000, '[') + QByteArray(100'000, ']');
  impostor.on("GET", "/api/queue/live",
              test::Reply::text(200, R"({"status":"success","data":{"waiting":)" + deep + "}}",
                                "application/json"));
  HubClientOptions o = clientOptions();
  o.httpPort = impostor.port();
  QueueDisplayHub fooled(host, o);
  test::LogCapture log;
  test::await(fooled.discoverHubAndFetchQueue());
  EXPECT_TRUE(host.applied.empty());
  const QStringList warnings = log.messages(LogLevel::warning);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Local queue fetch error: ")))
      << warnings[0].toStdString();
}

// Answers the queue fetch with a 200 whose body never ends: after the start
// of a queue, `chunk` bytes every `interval` for as long as the reader stays.
class EndlessQueueServer : public QTcpServer {
 public:
  EndlessQueueServer(int chunk, std::chrono::milliseconds interval)
      : chunk_(chunk), interval_(interval) {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) serve(socket);
    });
  }
  // Counts filler bytes the socket accepted, without the headers and the start of the queue. Above
  // zero, it shows that the reply is under way.
  qint64 sent = 0;

 private:
  void serve(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      // readyRead can fire more than once per request; the property keeps a second reply and a
      // second timer from starting.
      if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool()) return;
      socket->setProperty("answered", true);
      // With no Content-Length and with Connection: close, the body lasts until the server closes,
      // which it never does. The array stays open, and the spaces that follow are legal JSON
      // whitespace, so nothing sent is a syntax error.
      socket->write(
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
          R"({"status":"success","data":{"waiting":[)");
      // A child of the socket, so the sending stops when the socket is deleted.
      auto* timer = new QTimer(socket);
      connect(timer, &QTimer::timeout, socket,
              [this, socket] { sent += socket->write(QByteArray(chunk_, ' ')); });
      timer->start(interval_);
    });
  }
  int chunk_;
  std::chrono::milliseconds interval_;
};

// The display's fetch used to read a hub's reply without a size ceiling, and
// to wait for a reply trickled a byte at a time for ever.
TEST_F(QueueDisplayHubTest, AnEndlessOrTrickledReplyEndsAtTheCeilingOrTheTimeOut) {
  setOnline(false);
  AppSettings settings;
  // setAppSettings replaces the whole object, so the fixture's key has to be repeated beside the
  // new limit.
  settings.requestSigningKey = QStringLiteral("display-test-key");
  settings.replyLimitMiB = QStringLiteral("1");
  setAppSettings(settings);
  struct Case {
    const char* name;
    int chunk;
    std::chrono::milliseconds interval;
    const char* failure;
  };
  // The start of the queue plus 16 chunks of 64 KiB already passes 1 MiB. At one byte every 20 ms
  // that would take almost six hours, so there only the time-out can end the fetch.
  for (const Case& c : {Case{"endless body", 64 * 1024, 1ms, "replyTooLarge"},
                        Case{"one byte at a time", 1, 20ms, "receiveTimeout"}}) {
    SCOPED_TRACE(c.name);
    EndlessQueueServer endless(c.chunk, c.interval);
    HubClientOptions o = clientOptions();
    o.httpPort = endless.serverPort();
    QueueDisplayHub display(host, o);
    test::LogCapture log;
    QCoro::Task<> fetch = display.discoverHubAndFetchQueue();
    // The fake clock stands still while real bytes arrive, so the trickled fetch ends only when it
    // is advanced here. The endless body gets no advance and must end by its size alone.
    if (std::string_view(c.failure) == "receiveTimeout") {
      ASSERT_TRUE(test::waitUntil([&] { return endless.sent >= 5; }));
      clock.advance(o.fetchTimeout);
    }
    test::await(std::move(fetch));
    EXPECT_TRUE(host.applied.empty());
    const QStringList warnings = log.messages(LogLevel::warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Local queue fetch error: ")));
    EXPECT_TRUE(warnings[0].contains(QLatin1String(c.failure))) << warnings[0].toStdString();
  }
}

}  // namespace
}  // namespace hc
