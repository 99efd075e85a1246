// The three time-outs and the transport failures, against servers that stall,
// stop reading, never finish the TLS handshake, refuse or drop connections.
// These use the real clock with short time-outs.

#include "client_fixture.h"
#include "core/network/error_kinds.h"

#include <QTcpServer>

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::Reply;

class ApiClientTimeoutTest : public test::ClientFixture {
 protected:
  std::unique_ptr<ApiClient> clientWith(QString address, Timeouts timeouts) {
    auto c = config();
    c.serverAddress = std::move(address);
    c.timeouts = timeouts;
    return std::make_unique<ApiClient>(std::move(c), session, systemClock());
  }

  void expectPassedOnUnchanged() {
    EXPECT_TRUE(server.received("POST", "/api/token/refresh/").isEmpty());
    EXPECT_TRUE(storage->values.contains(session_keys::accessToken));
  }

  ApiClientTimeoutTest() { signIn(QStringLiteral("acc"), QStringLiteral("ref")); }
};

TEST_F(ApiClientTimeoutTest, ServerThatNeverAnswersHitsTheReceiveTimeout) {
  server.on("GET", "/api/slow/", Reply::stall());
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
  auto c = clientWith(QStringLiteral("https://127.0.0.1:%1").arg(silent.port()), {150ms, 5s, 5s});
  const ApiClientError e = failureOf(c->get(QStringLiteral("ping/")));
  EXPECT_EQ(e.kind(), ClientFailureKind::connectionTimeout);
  EXPECT_EQ(classifyNetError(std::make_exception_ptr(e), false).message(),
            QStringLiteral("Connection timeout. Please check your connection and try again."));
}

TEST_F(ApiClientTimeoutTest, RefusedConnectionIsAConnectionError) {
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
