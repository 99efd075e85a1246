// The three time-outs and the transport failures, against servers that stall,
// stop reading, never finish the TLS handshake, refuse or drop connections.
// These use the real clock with short time-outs.

#include "client_fixture.h"
#include "core/network/error_kinds.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::Reply;

// Answers every request 200 with `body`, written `chunk` bytes at a time every
// `interval`; without a length the end of the body is the end of the connection.
class TrickleServer : public QTcpServer {
 public:
  // Port 0 has the system pick a free port, which baseUrl() then reads back, so several of these
  // servers can run at once. Call baseUrl() after construction, since listening starts here.
  TrickleServer(QByteArray body, int chunk, std::chrono::milliseconds interval, bool withLength)
      : body_(std::move(body)), chunk_(chunk), interval_(interval), withLength_(withLength) {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) serve(socket);
    });
  }
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

 private:
  void serve(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      // The blank line ends the request head, so that is the moment to answer. The property marks
      // the socket as answered; without it, later data on the same connection could start a second
      // timer and mix two bodies.
      if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool()) return;
      socket->setProperty("answered", true);
      QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
      // With a length the client learns the full size before the first body byte. Without one it
      // must count as it reads, and the closing of the connection is what ends the body.
      head += withLength_ ? "Content-Length: " + QByteArray::number(body_.size()) + "\r\n"
                          : QByteArray("Connection: close\r\n");
      socket->write(head + "\r\n");
      // The timer is a child of the socket and goes with it, so a client that gives up early
      // leaves no timer writing to a dead socket.
      auto* timer = new QTimer(socket);
      // The offset outlives this call and changes on every tick, hence the shared pointer: the
      // lambda's own copies are const.
      auto sent = std::make_shared<qsizetype>(0);
      connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
        socket->write(body_.mid(*sent, chunk_));
        *sent += chunk_;
        // The offset grows by whole chunks and may run past the end: 10 bytes in chunks of 4 give
        // 4, 8, 12. mid() shortens the last piece, and the test is for less than the size, not for
        // equality.
        if (*sent < body_.size()) return;
        timer->stop();
        // disconnectFromHost() sends what is still buffered before it closes, so the last piece is
        // not lost.
        if (!withLength_) socket->disconnectFromHost();
      });
      timer->start(interval_);
    });
  }

  QByteArray body_;
  int chunk_;
  std::chrono::milliseconds interval_;
  bool withLength_;
};

class ApiClientTimeoutTest : public test::ClientFixture {
 protected:
  // The time-outs are given in the order connect, send, receive. Unlike makeClient(), this passes
  // the system clock, since the fixture's fake clock would not follow the real waiting done here.
  std::unique_ptr<ApiClient> clientWith(QString address, Timeouts timeouts) {
    auto c = config();
    c.serverAddress = std::move(address);
    c.timeouts = timeouts;
    return std::make_unique<ApiClient>(std::move(c), session, systemClock());
  }

  // A time-out must not be taken for an expired session: no token refresh was tried and the stored
  // access token is still there.
  void expectPassedOnUnchanged() {
    EXPECT_TRUE(server.received("POST", "/api/token/refresh/").isEmpty());
    EXPECT_TRUE(storage->values.contains(session_keys::accessToken));
  }

  // Puts tokens in the store before each test, so that expectPassedOnUnchanged() has an access
  // token to find.
  ApiClientTimeoutTest() { signIn(QStringLiteral("acc"), QStringLiteral("ref")); }
};

TEST_F(ApiClientTimeoutTest, ServerThatNeverAnswersHitsTheReceiveTimeout) {
  server.on("GET", "/api/slow/", Reply::stall());
  // Just the receive limit is short. The other two are far above it, so the kind of the failure
  // shows which limit ran out.
  auto c = clientWith(server.baseUrl(), {5s, 5s, 150ms});
  const ApiClientError e = failureOf(c->get(QStringLiteral("slow/")));
  EXPECT_EQ(e.kind(), ClientFailureKind::receiveTimeout);
  EXPECT_EQ(classifyNetError(std::make_exception_ptr(e), false).type(), ErrorType::timeout);
  expectPassedOnUnchanged();
}

TEST_F(ApiClientTimeoutTest, SlowButSteadyReplyIsNotATimeout) {
  server.on("GET", "/api/slow/", Reply::success(nullptr).after(100ms));
  auto c = clientWith(server.baseUrl(), {5s, 5s, 2s});
  EXPECT_EQ(test::await(c->get(QStringLiteral("slow/"))).status, 200);
}

TEST_F(ApiClientTimeoutTest, ReplyTrickledInSmallPartsHitsTheReceiveTimeoutOverTheWhole) {
  // Each byte comes well within the time-out; the whole reply does not.
  TrickleServer trickle(R"({"status":"success"})", 1, 60ms, true);
  // The body is 20 bytes, one every 60 ms, about 1.2 s in all. The 400 ms limit runs out after
  // some six bytes, though no single gap comes near it. A limit that restarted with each byte
  // would let this reply through.
  auto c = clientWith(trickle.baseUrl(), {5s, 5s, 400ms});
  const ApiClientError e = failureOf(c->get(QStringLiteral("slow/")));
  EXPECT_EQ(e.kind(), ClientFailureKind::receiveTimeout);
}

TEST_F(ApiClientTimeoutTest, ReplyPastTheSizeCeilingFailsWithoutBeingRead) {
  struct Case {
    const char* name;
    bool withLength;
  };
  for (const Case& c : {Case{"announced length", true}, Case{"length unknown", false}}) {
    SCOPED_TRACE(c.name);
    // 64 KiB in pieces of 4 KiB against a ceiling of 16 KiB: with a length, the head already tells
    // that the reply is too large; without one, the fifth piece is the first to go past the
    // ceiling.
    TrickleServer big(QByteArray(64 * 1024, 'x'), 4096, 1ms, c.withLength);
    ApiClientConfig capped = config();
    capped.serverAddress = big.baseUrl();
    capped.maxReplyBytes = 16 * 1024;
    ApiClient cappedClient(std::move(capped), session, systemClock());
    const ApiClientError e = failureOf(cappedClient.get(QStringLiteral("big/")));
    EXPECT_EQ(e.kind(), ClientFailureKind::replyTooLarge);
    EXPECT_EQ(classifyNetError(std::make_exception_ptr(e), false).type(), ErrorType::server);
    // The second argument of classifyNetError picks the language of the message: true gives the
    // Arabic text, false the English one.
    EXPECT_EQ(classifyNetError(std::make_exception_ptr(e), true).message(),
              QStringLiteral("رد الخادم أكبر من الحد الذي تقبله المنظومة. يرجى المحاولة لاحقاً."));
  }
  // At the ceiling the reply is read whole.
  TrickleServer fits(QByteArray(R"("xx")"), 4, 1ms, true);
  // The body is four bytes with its quotes, exactly the ceiling, so the limit itself is still
  // allowed. Parsed as JSON it becomes the string xx.
  ApiClientConfig exact = config();
  exact.serverAddress = fits.baseUrl();
  exact.maxReplyBytes = 4;
  ApiClient exactClient(std::move(exact), session, systemClock());
  EXPECT_EQ(test::await(exactClient.get(QStringLiteral("small/"))).body, "xx");
}

TEST_F(ApiClientTimeoutTest, ServerThatStopsReadingTheBodyHitsTheSendTimeout) {
  server.on("POST", "/api/upload/", Reply::stallReading());
  auto c = clientWith(server.baseUrl(), {5s, 300ms, 5s});
  // Larger than every socket buffer between the two ends.
  const Json body(std::string(8 * 1024 * 1024, 'x'));
  const ApiClientError e = failureOf(c->post(QStringLiteral("upload/"), body));
  EXPECT_EQ(e.kind(), ClientFailureKind::sendTimeout);
  expectPassedOnUnchanged();
}

TEST_F(ApiClientTimeoutTest, HandshakeThatNeverCompletesHitsTheConnectTimeout) {
  test::SilentServer silent;
  // An https address makes the client wait for a TLS handshake after the TCP connection is made.
  // That wait counts against the connect limit, the short one here.
  auto c = clientWith(QStringLiteral("https://127.0.0.1:%1").arg(silent.port()), {150ms, 5s, 5s});
  const ApiClientError e = failureOf(c->get(QStringLiteral("ping/")));
  EXPECT_EQ(e.kind(), ClientFailureKind::connectionTimeout);
  EXPECT_EQ(classifyNetError(std::make_exception_ptr(e), false).message(),
            QStringLiteral("Connection timeout. Please check your connection and try again."));
}

TEST_F(ApiClientTimeoutTest, RefusedConnectionIsAConnectionError) {
  // The probe takes a free port and releases it at the end of the block. Connecting to that port
  // afterwards is refused, as nothing listens there any more.
  quint16 port = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
  }
  auto c = clientWith(QStringLiteral("http://127.0.0.1:%1").arg(port), {5s, 5s, 5s});
  const ApiClientError e = failureOf(c->get(QStringLiteral("ping/")));
  EXPECT_EQ(e.kind(), ClientFailureKind::connectionError);
  EXPECT_EQ(classifyNetError(std::make_exception_ptr(e), true).type(), ErrorType::offline);
  EXPECT_FALSE(isServerOrUnknownError(std::make_exception_ptr(e)));
}

TEST_F(ApiClientTimeoutTest, ConnectionDroppedAfterTheRequestIsAnOfflineFailure) {
  server.on("GET", "/api/drop/", Reply::drop());
  auto c = clientWith(server.baseUrl(), {5s, 5s, 5s});
  const ApiClientError e = failureOf(c->get(QStringLiteral("drop/")));
  // The connection had been made, so this is not a connectionError. The socket failure kept in the
  // error is what lets the classifier still report it as offline.
  EXPECT_EQ(e.kind(), ClientFailureKind::unknown);
  EXPECT_TRUE(e.causedBySocketFailure());
  EXPECT_EQ(classifyNetError(std::make_exception_ptr(e), false),
            AppError(ErrorType::offline,
                     QStringLiteral("No internet connection. Offline storage mode active.")));
}

TEST_F(ApiClientTimeoutTest, NoServerAddressIsAConnectionError) {
  auto c = clientWith(QString(), {5s, 5s, 5s});
  const ApiClientError e = failureOf(c->get(QStringLiteral("ping/")));
  EXPECT_EQ(e.kind(), ClientFailureKind::connectionError);
}

}  // namespace
}  // namespace hc
