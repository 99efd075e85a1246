// The local-network hub: its daily token, the discovery responder, the HTTP
// interface (directly and over loopback) and its start and stop.

#include "core/hub/lan_hub.h"
#include "core/hub/local_hub_token.h"

#include "hub_test_support.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::httpRequest;
using test::rawExchange;

// Checks the hub from the inside out: the token functions, then the request handler called
// directly, then the same hub over real sockets, and last the starts that find a port taken.
// LanHubTest holds a hub that is not started, whose key and box callbacks look back into the
// fixture, so a test can change key or time between two requests. The names of the boxes the hub
// asks for are kept in `opened`, which shows that refused requests reach no storage.
// LanHubNetworkTest adds start and stop around each test, and the start tests build their own hub
// because the port must be occupied first.
const QString kKey = QStringLiteral("test-signing-key");

// A moment in January 2026, in local time because the token changes at local midnight.
QDateTime localTime(int day, int hour, int minute = 0, int second = 0) {
  return QDateTime(QDate(2026, 1, day), QTime(hour, minute, second), Qt::LocalTime);
}

TEST(LocalHubTokenTest, IsTheFirst16HexDigitsOfTheDatedKeyDigest) {
  // sha256("2026-01-15:test-signing-key") and the next day's.
  EXPECT_EQ(localHubToken(localTime(15, 0, 0, 0), kKey), u"1bd7c2bc2ef1ee97");
  // The first and the last second of the 15th give one token; a second later, at 00:00:00 on the
  // 16th, it is another.
  EXPECT_EQ(localHubToken(localTime(15, 23, 59, 59), kKey), u"1bd7c2bc2ef1ee97");
  EXPECT_EQ(localHubToken(localTime(16, 0, 0, 0), kKey), u"db61d93511505f97");
  // The key is hashed as UTF-8.
  EXPECT_EQ(localHubToken(localTime(15, 9), QStringLiteral("مفتاح")), u"37a43484c67f4ab4");
}

TEST(LocalHubTokenTest, MatchesOnlyTheSameBytes) {
  EXPECT_TRUE(hubTokenMatches("1bd7c2bc2ef1ee97", "1bd7c2bc2ef1ee97"));
  // One differing digit, a difference in case and a missing last digit are each enough to fail.
  EXPECT_FALSE(hubTokenMatches("1bde6f17c6698dbe", "1bd7c2bc2ef1ee97"));
  EXPECT_FALSE(hubTokenMatches("1BDE6F17C6698DBD", "1bd7c2bc2ef1ee97"));
  EXPECT_FALSE(hubTokenMatches("1bde6f17c6698db", "1bd7c2bc2ef1ee97"));
  // Two empty values are equal and still do not match, so a missing token cannot pass against an
  // empty expected one.
  EXPECT_FALSE(hubTokenMatches("", ""));
}

class LanHubTest : public ::testing::Test, public test::CacheBoxFixture {
 protected:
  // Also runs as the initializer of `hub`, so it may use only members declared before that one.
  LanHubOptions options() {
    LanHubOptions o;
    o.address = QHostAddress::LocalHost;
    o.httpPort = 0;
    o.discoveryPort = 0;
    o.clock = &clock;
    // Read through the fixture at each call rather than copied, so clearing signingKey in a test
    // takes effect on the hub already built.
    o.signingKey = [this] { return signingKey; };
    o.openBox = [this](const QString& name) {
      // Noted before the box is opened, so an attempt that fails would be listed as well.
      opened << name;
      return openCacheBox(name);
    };
    return o;
  }

  // Worked out anew from the clock's present time; keep the result in a variable to test a token
  // that has aged.
  QByteArray token() const { return localHubToken(clock.now(), signingKey).toLatin1(); }

  // Calls the handler without a socket. An empty token leaves the header out altogether, and a
  // null body sends no bytes, which is not the same as sending JSON null.
  HubResponse send(const QByteArray& method, const QString& path, QByteArray tokenValue,
                   const Json& body = nullptr) {
    HubRequest r;
    r.method = method;
    r.path = path;
    // Lower case here, X-Local-Token in the requests built by hand below: the hub has to find the
    // header either way.
    if (!tokenValue.isEmpty()) r.headers.emplace_back("x-local-token", tokenValue);
    if (!body.is_null()) r.body = QByteArray::fromStdString(dumpCompact(body));
    return hub.handleRequest(r);
  }
  HubResponse mutate(const Json& body) { return send("POST", "/api/peer/mutate", token(), body); }

  // Gives the first header of that name, or an empty value if there is none.
  static QByteArray headerOf(const HubResponse& r, QByteArrayView name) {
    for (const auto& [key, value] : r.headers) {
      if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
  }

  test::FakeClock clock{localTime(15, 9)};
  QString signingKey = kKey;
  QStringList opened;
  // Last on purpose: its options point to the clock and its callbacks use the key and `opened`, so
  // these must be built before it and destroyed after it.
  LanHub hub{options()};
};

// A browser's preflight request cannot carry the token, so OPTIONS has to be answered ahead of the
// token check. The headers checked here are what allow the page to send X-Local-Token afterwards.
TEST_F(LanHubTest, OptionsIsAnsweredWithoutTokenOrBody) {
  const HubResponse r = send("OPTIONS", "/api/queue/live", {});
  EXPECT_EQ(r.status, 200);
  EXPECT_FALSE(r.body.has_value());
  EXPECT_EQ(headerOf(r, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(headerOf(r, "Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
  EXPECT_EQ(headerOf(r, "Access-Control-Allow-Headers"), "Content-Type, X-Local-Token");
  EXPECT_EQ(headerOf(r, "Content-Type"), "application/json");
}

TEST_F(LanHubTest, RequestsWithoutTodaysTokenAreRefused) {
  const QByteArray yesterday = localHubToken(localTime(14, 9), kKey).toLatin1();
  const QByteArray otherKey = localHubToken(clock.now(), QStringLiteral("other")).toLatin1();
  // No token, one of the wrong day, one of the wrong key, and the right one in upper case.
  for (const QByteArray& presented : {QByteArray(), yesterday, otherKey, token().toUpper()}) {
    for (const char* path : {"/api/queue/live", "/api/peer/mutate", "/nowhere"}) {
      const HubResponse r = send("POST", QString::fromLatin1(path), presented,
                                 Json{{"entity_name", "patient"}, {"payload", Json::object()}});
      // The token is checked before route and body: even /nowhere gives 401, not 404, so a caller
      // without it cannot find out which routes exist.
      EXPECT_EQ(r.status, 401) << presented.constData() << " " << path;
      EXPECT_EQ(*r.body, (Json{{"status", "error"}, {"message", "Unauthorized peer node."}}));
      // Needed on refusals too, or a browser page could not read the answer.
      EXPECT_EQ(headerOf(r, "Access-Control-Allow-Origin"), "*");
    }
  }
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LanHubTest, TokenOfTheDayBeforeIsRefusedAfterLocalMidnight) {
  clock.setNow(localTime(15, 23, 59, 59));
  const QByteArray lateToken = token();
  // An unknown route serves as the probe: 404 means the token was accepted, 401 that it was not.
  EXPECT_EQ(send("GET", "/nowhere", lateToken).status, 404);
  // 23:59:59 plus 2 s is 00:00:01 on the 16th, so the same token is now a day old.
  clock.advance(2s);
  EXPECT_EQ(send("GET", "/nowhere", lateToken).status, 401);
  EXPECT_EQ(send("GET", "/nowhere", token()).status, 404);
}

TEST_F(LanHubTest, WithoutASigningKeyNothingButOptionsIsServed) {
  signingKey.clear();
  // This is the correct token for an empty key, and anyone who knows the date could compute it.
  // The hub must refuse it instead of comparing.
  const QByteArray emptyKeyToken = localHubToken(clock.now(), QString()).toLatin1();
  EXPECT_EQ(send("GET", "/api/queue/live", emptyKeyToken).status, 401);
  EXPECT_EQ(send("OPTIONS", "/api/queue/live", {}).status, 200);
}

// The token is valid here, so the answer depends on method and path alone. A known path with the
// wrong method is treated like an unknown one: 404, not 405.
TEST_F(LanHubTest, UnknownRoutesAndGetOnMutateAre404) {
  for (const auto& [method, path] :
       std::vector<std::pair<QByteArray, QString>>{{"GET", "/api/peer/mutate"},
                                                   {"PUT", "/api/peer/mutate"},
                                                   {"GET", "/api/queue"},
                                                   {"POST", "/"}}) {
    const HubResponse r = send(method, path, token());
    EXPECT_EQ(r.status, 404) << method.constData() << " " << path.toStdString();
    EXPECT_EQ(*r.body, (Json{{"status", "error"}, {"message", "Unknown local route."}}));
  }
}

TEST_F(LanHubTest, PeerWritesOutsideTheKeptBoxesAreRefusedWithoutOpeningABox) {
  const std::string longId(256, '7');
  // Each entry breaks one rule: an entity name that is malformed, empty or not among the kept
  // boxes; a record id that is too long or empty; a payload that is missing or not an object; and
  // last a body that is no object at all.
  const std::vector<Json> refused{
      {{"entity_name", "appointment/../x"}, {"record_id", "1"}, {"payload", Json::object()}},
      {{"entity_name", "appointment.x"}, {"record_id", "1"}, {"payload", Json::object()}},
      {{"entity_name", "patient s"}, {"record_id", "1"}, {"payload", Json::object()}},
      {{"entity_name", ""}, {"record_id", "1"}, {"payload", Json::object()}},
      // Names that are well formed but not a box this application keeps for peers.
      {{"entity_name", "sync_queue_record"}, {"record_id", "1"}, {"payload", Json::object()}},
      {{"entity_name", "settings_and_anything"}, {"record_id", "1"}, {"payload", Json::object()}},
      {{"entity_name", "patient"}, {"record_id", longId}, {"payload", Json::object()}},
      {{"entity_name", "patient"}, {"record_id", ""}, {"payload", Json::object()}},
      {{"entity_name", "patient"}, {"record_id", "1"}},
      {{"entity_name", "patient"}, {"record_id", "1"}, {"payload", Json::array()}},
      {{"entity_name", "patient"}, {"record_id", "1"}, {"payload", "text"}},
      Json::array({1, 2}),
  };
  for (const Json& body : refused) {
    const HubResponse r = mutate(body);
    EXPECT_EQ(r.status, 400) << body.dump();
    EXPECT_EQ(r.body->value("status", ""), "error") << body.dump();
    EXPECT_TRUE(r.body->contains("message"));
  }
  // Built by hand because send() can only produce valid JSON. The bodies are cut-off JSON, bytes
  // that are not UTF-8, and nothing at all.
  HubRequest notJson;
  notJson.method = "POST";
  notJson.path = QStringLiteral("/api/peer/mutate");
  notJson.headers.emplace_back("X-Local-Token", token());
  for (const QByteArray& body : {QByteArray("{"), QByteArray("\xff\xfe{}"), QByteArray()}) {
    notJson.body = body;
    EXPECT_EQ(hub.handleRequest(notJson).status, 400) << body.toHex().constData();
  }
  EXPECT_TRUE(opened.isEmpty());
  // The box an entity name would lead to is the name plus "s_ssot"; no such file may have appeared
  // on disk either.
  EXPECT_FALSE(boxFileExists(QStringLiteral("settings_and_anythings_ssot")));
  EXPECT_FALSE(boxFileExists(QStringLiteral("sync_queue_records_ssot")));
}

// Leaving out the entity name or the record id is not an error, unlike giving an empty one, which
// is a 400 above. The peer gets its acknowledgement and the write is dropped.
TEST_F(LanHubTest, PeerWriteWithoutBothNamesIsAcknowledgedAndStoresNothing) {
  for (const Json& body : {Json{{"entity_name", "patient"}, {"payload", Json::object()}},
                           Json{{"record_id", 5}, {"payload", Json::object()}}}) {
    const HubResponse r = mutate(body);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(*r.body, (Json{{"status", "success"}, {"peer_ack", true}}));
  }
  EXPECT_TRUE(opened.isEmpty());
}

// A numeric record_id is turned into text for the key: 55 is stored under "55". The payload itself
// is kept unchanged, with its own id still a number.
TEST_F(LanHubTest, PeerWriteIsStoredUnderTheTextOfItsRecordId) {
  const Json payload{{"id", 55}, {"status", "waiting"}, {"patient", "P-1"}};
  const HubResponse r =
      mutate(Json{{"entity_name", "appointment"}, {"record_id", 55}, {"payload", payload}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(*r.body, (Json{{"status", "success"}, {"peer_ack", true}}));
  EXPECT_EQ(opened, QStringList{QStringLiteral("appointments_ssot")});
  EXPECT_EQ(storedValue("appointments_ssot", "55"), payload);

  // Entity names are box names: lower-cased before use.
  EXPECT_EQ(
      mutate(Json{{"entity_name", "Patient"}, {"record_id", "p-9"}, {"payload", payload}}).status,
      200);
  EXPECT_EQ(storedValue("patients_ssot", "p-9"), payload);
}

// Both waiting and scheduled rows go under "waiting", with_doctor rows under "current". The
// completed one is in neither list but still counts, so the total is 4 with three rows shown.
TEST_F(LanHubTest, LiveQueueGroupsTheAppointmentsBox) {
  putRows("appointments_ssot", {{"1", Json{{"id", 1}, {"status", "waiting"}}},
                                {"2", Json{{"id", 2}, {"status", "scheduled"}}},
                                {"3", Json{{"id", 3}, {"status", "with_doctor"}}},
                                {"4", Json{{"id", 4}, {"status", "completed"}}}});
  for (const QByteArray method : {"GET", "POST"}) {
    const HubResponse r = send(method, "/api/queue/live", token());
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body->at("status"), "success");
    EXPECT_EQ(r.body->at("message"), "Served via Local Wi-Fi Mesh");
    const Json& data = r.body->at("data");
    EXPECT_EQ(data.at("waiting"), (Json::array({Json{{"id", 1}, {"status", "waiting"}},
                                                Json{{"id", 2}, {"status", "scheduled"}}})));
    EXPECT_EQ(data.at("current"), Json::array({Json{{"id", 3}, {"status", "with_doctor"}}}));
    EXPECT_EQ(data.at("total"), 4);
  }
}

TEST_F(LanHubTest, LiveQueueFailureIs500WithTheErrorText) {
  LanHubOptions o = options();
  // An exception from the box must not leave handleRequest: it becomes a 500 whose message is the
  // exception's text.
  o.openBox = [](const QString&) -> JsonBox { throw std::runtime_error("box unreadable"); };
  LanHub failing(o);
  HubRequest r;
  r.method = "GET";
  r.path = QStringLiteral("/api/queue/live");
  r.headers.emplace_back("X-Local-Token", token());
  const HubResponse response = failing.handleRequest(r);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(*response.body, (Json{{"status", "error"}, {"message", "box unreadable"}}));
}

// --- over loopback -------------------------------------------------------------

class LanHubNetworkTest : public LanHubTest {
 protected:
  // The ports are 0 until the hub has started. A failed ASSERT here makes GoogleTest skip the test
  // body, so no test runs against a hub that is down.
  void SetUp() override {
    test::await(hub.start());
    ASSERT_TRUE(hub.isRunning());
    ASSERT_NE(hub.httpPort(), 0);
    ASSERT_NE(hub.discoveryPort(), 0);
  }
  void TearDown() override { hub.stop(); }

  // Returns as soon as an answer arrives; `wait` is only the upper limit.
  std::optional<QByteArray> discover(const QByteArray& datagram,
                                     std::chrono::milliseconds wait = 2s) {
    return test::udpExchange(hub.discoveryPort(), datagram, wait);
  }
};

TEST_F(LanHubNetworkTest, DiscoveryIsAnsweredOnlyForTheRequestWord) {
  // Whitespace on either side is trimmed before the comparison, line ends and tabs included.
  for (const QByteArray& datagram :
       {QByteArray("QUENOR_HUB_DISCOVER"), QByteArray("  QUENOR_HUB_DISCOVER  "),
        QByteArray("QUENOR_HUB_DISCOVER\n"), QByteArray("\tQUENOR_HUB_DISCOVER\r\n")}) {
    EXPECT_EQ(discover(datagram), QByteArray("QUENOR_HUB_HERE")) << datagram.toHex().constData();
  }
  for (const QByteArray& datagram :
       {QByteArray("QUENOR_HUB_DISCOVERX"), QByteArray("QUENOR_HUB_DISCOVER!"),
        QByteArray("quenor_hub_discover"), QByteArray("QUENOR_HUB_DISCOVER\xff")}) {
    // Silence can only be shown by waiting it out, so each miss costs the full wait; 300 ms keeps
    // the four of them to about 1.2 s.
    EXPECT_EQ(discover(datagram, 300ms), std::nullopt) << datagram.toHex().constData();
  }
}

// Starting a running hub changes nothing. The empty log shows that it did not even try to bind its
// own ports again and fail.
TEST_F(LanHubNetworkTest, SecondStartBindsNothingNew) {
  const quint16 http = hub.httpPort();
  const quint16 udp = hub.discoveryPort();
  test::LogCapture log;
  test::await(hub.start());
  EXPECT_EQ(hub.httpPort(), http);
  EXPECT_EQ(hub.discoveryPort(), udp);
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(LanHubNetworkTest, ServesOverHttpAndClosesEachReply) {
  const test::RawReply options =
      rawExchange(hub.httpPort(), httpRequest("OPTIONS", "/api/queue/live"));
  EXPECT_EQ(options.status, 200);
  EXPECT_TRUE(options.hasHeaderLine("Access-Control-Allow-Origin: *"));
  EXPECT_TRUE(options.hasHeaderLine("Connection: close"));
  // The handler's missing body becomes an empty one on the wire.
  EXPECT_TRUE(options.body.isEmpty());

  const test::RawReply refused = rawExchange(hub.httpPort(), httpRequest("GET", "/api/queue/live"));
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.json().value("message", ""), "Unauthorized peer node.");

  const QByteArray body = QByteArray::fromStdString(dumpCompact(
      Json{{"entity_name", "patient"}, {"record_id", "p1"}, {"payload", {{"name", "Huda"}}}}));
  // The query is cut off before the route is chosen, so "?x=1" still reaches the mutate route.
  const test::RawReply stored =
      rawExchange(hub.httpPort(), httpRequest("POST", "/api/peer/mutate?x=1", token(), body));
  EXPECT_EQ(stored.status, 200);
  EXPECT_EQ(stored.json(), (Json{{"status", "success"}, {"peer_ack", true}}));
  EXPECT_EQ(storedValue("patients_ssot", "p1"), (Json{{"name", "Huda"}}));
}

TEST_F(LanHubNetworkTest, BodiesOverOneMebibyteAreRefusedAndNotKept) {
  // One byte over the limit: 1,048,577.
  const QByteArray big(1024 * 1024 + 1, 'x');
  const test::RawReply r =
      rawExchange(hub.httpPort(), httpRequest("POST", "/api/peer/mutate", token(), big));
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.json().value("status", ""), "error");
  // The refusal of an oversized body is a complete reply with the same headers as the others, not
  // just a cut connection.
  EXPECT_TRUE(r.hasHeaderLine("Access-Control-Allow-Origin: *"));
  EXPECT_TRUE(opened.isEmpty());

  // Written out by hand because httpRequest() gives every POST a Content-Length.
  const test::RawReply chunked = rawExchange(
      hub.httpPort(),
      "POST /api/peer/mutate HTTP/1.1\r\nTransfer-Encoding: chunked\r\nX-Local-Token: " + token() +
          "\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.status, 400);
  // Not a request line at all, yet it is answered with a status before the connection ends.
  const test::RawReply garbage = rawExchange(hub.httpPort(), "HELLO\r\n\r\n");
  EXPECT_EQ(garbage.status, 400);
}

TEST_F(LanHubNetworkTest, DeeplyNestedBodyIsRefusedAndTheHubServesOn) {
  // Some 200,000 bytes, well under the size limit, so it is the depth of 100,000 levels that has
  // to be refused. Parsed by plain recursion, it could take the whole process down, hence the
  // second request afterwards.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  const QByteArray body = QByteArray::fromStdString(
      R"({"entity_name":"patient","record_id":"p1","payload":{"rows":)" + deep + "}}");
  const test::RawReply r =
      rawExchange(hub.httpPort(), httpRequest("POST", "/api/peer/mutate", token(), body));
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.json().value("status", ""), "error");
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(rawExchange(hub.httpPort(), httpRequest("GET", "/api/queue/live", token())).status,
            200);
}

TEST_F(LanHubNetworkTest, StopCutsOpenConnectionsAndFreesThePorts) {
  QTcpSocket pending;
  bool cut = false;
  QObject::connect(&pending, &QTcpSocket::disconnected, [&] { cut = true; });
  pending.connectToHost(QHostAddress::LocalHost, hub.httpPort());
  ASSERT_TRUE(test::waitUntil([&] { return pending.state() == QAbstractSocket::ConnectedState; }));
  pending.write("GET /api/queue/live HTTP/1.1\r\n");  // the request never ends
  // The condition is never true, so this just runs the event loop for 50 ms. The hub needs that
  // time to accept the connection and read the unfinished request before it is stopped.
  test::waitUntil([] { return false; }, 50ms);

  test::LogCapture log;
  // Read before stop(), after which httpPort() gives 0.
  const quint16 port = hub.httpPort();
  hub.stop();
  EXPECT_FALSE(hub.isRunning());
  EXPECT_EQ(hub.httpPort(), 0);
  EXPECT_TRUE(test::waitUntil([&] { return cut; }));
  EXPECT_TRUE(log.contains(LogLevel::info, QStringLiteral("Hospital LAN mesh hub shutdown.")));
  QTcpServer again;
  // The port can be bound again at once, so the hub's listener is really gone.
  EXPECT_TRUE(again.listen(QHostAddress::LocalHost, port));
}

TEST_F(LanHubNetworkTest, ConnectionThatNeverFinishesItsRequestIsCutAfterTheReadTimeout) {
  QTcpSocket slow;
  bool cut = false;
  QObject::connect(&slow, &QTcpSocket::disconnected, [&] { cut = true; });
  slow.connectToHost(QHostAddress::LocalHost, hub.httpPort());
  ASSERT_TRUE(test::waitUntil([&] { return slow.state() == QAbstractSocket::ConnectedState; }));
  slow.write("GET /api/queue/live HTTP/1.1\r\n");
  // Lets the hub accept the connection first: its time limit has to be running before the clock
  // moves, or the advance below would pass it by. These 50 ms are real time and do not count
  // towards the limit.
  test::waitUntil([] { return false; }, 50ms);
  EXPECT_FALSE(cut);
  // The read time limit follows the hub's clock, so ten seconds pass at once.
  clock.advance(10s);
  EXPECT_TRUE(test::waitUntil([&] { return cut; }));
}

// The HTTP port comes first: if it cannot be had, the discovery responder is not left running
// either, and a peer is never pointed to a hub that cannot serve it. start() ends normally; the
// failure shows in the state and the log.
TEST(LanHubStartTest, HttpPortTakenLeavesTheHubStoppedAndReportsIt) {
  QTcpServer squatter;
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
  test::ScopedCrashReporter reporter;
  test::LogCapture log;
  LanHubOptions o;
  o.address = QHostAddress::LocalHost;
  o.httpPort = squatter.serverPort();
  o.discoveryPort = 0;
  LanHub hub(o);
  test::await(hub.start());
  EXPECT_FALSE(hub.isRunning());
  EXPECT_EQ(hub.httpPort(), 0);
  EXPECT_EQ(hub.discoveryPort(), 0);
  EXPECT_TRUE(
      log.contains(LogLevel::error, QStringLiteral("Failed to start local hospital mesh hub")));
}

TEST(LanHubStartTest, DiscoveryPortTakenKeepsTheServerUpUntilStop) {
  QUdpSocket squatter;
  // DontShareAddress makes the hub's own bind fail; a shared port could let both sockets bind.
  ASSERT_TRUE(squatter.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
  test::ScopedCrashReporter reporter;
  test::LogCapture log;
  LanHubOptions o;
  o.address = QHostAddress::LocalHost;
  o.httpPort = 0;
  o.discoveryPort = squatter.localPort();
  LanHub hub(o);
  test::await(hub.start());
  // Here the hub is half up: HTTP serves while discovery is off, and isRunning() goes by the HTTP
  // server. The log text is the same as for a taken HTTP port, so only the port numbers tell the
  // two cases apart.
  EXPECT_TRUE(hub.isRunning());
  EXPECT_NE(hub.httpPort(), 0);
  EXPECT_EQ(hub.discoveryPort(), 0);
  EXPECT_TRUE(
      log.contains(LogLevel::error, QStringLiteral("Failed to start local hospital mesh hub")));
  // Running: a second start does nothing, the responder stays off.
  test::await(hub.start());
  EXPECT_EQ(hub.discoveryPort(), 0);
  // stop() has to cope with a hub whose responder never came up.
  hub.stop();
  EXPECT_FALSE(hub.isRunning());
}

}  // namespace
}  // namespace hc
