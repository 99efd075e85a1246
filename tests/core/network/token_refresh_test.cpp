// The error side of the server client: redirects, token refresh, the session
// clearing rules and what reaches the log.

#include "client_fixture.h"
#include "core/network/error_kinds.h"
#include "support/log_capture.h"

#include <QSignalSpy>

namespace hc {
namespace {

using test::LogCapture;
using test::ReceivedRequest;
using test::Reply;

const QString kOldAccess = QStringLiteral("access-OLD-5f1e");
const QString kOldRefresh = QStringLiteral("refresh-OLD-9a2c");
const QString kNewAccess = QStringLiteral("access-NEW-77b0");
const QString kNewRefresh = QStringLiteral("refresh-NEW-31d4");

class TokenRefreshTest : public test::ClientFixture {
 protected:
  // Members are made before this body runs, so signedOut already watches during this first
  // sign-in, and a later count of 0 covers it too.
  TokenRefreshTest() { signIn(kOldAccess, kOldRefresh); }

  // "/api/orders/" accepts only `token` and refuses anything else with 401.
  void ordersAccept(const QString& token) {
    server.on("POST", "/api/orders/", [token](const ReceivedRequest& r) {
      if (r.header("Authorization") == "Bearer " + token.toUtf8())
        return Reply::success({{"order", 1}});
      return Reply::error(401, QStringLiteral("Token expired"));
    });
  }

  // Gives the same reply whichever token was sent, so tests that care about the token read the
  // recorded request.
  void refreshAnswers(Reply reply) { server.on("POST", "/api/token/refresh/", std::move(reply)); }

  QCoro::Task<ApiReply> postOrder() {
    return client->post(QStringLiteral("orders/"), Json{{"item", "cbc"}, {"qty", 2}});
  }

  // A missing key reads as an empty string; tests that need the key gone ask contains() instead.
  QString stored(const QString& key) const { return storage->values.value(key); }

  QSignalSpy signedOut{&session, &SessionManager::sessionEvent};
};

TEST_F(TokenRefreshTest, RedirectBecomesA400WithTheArabicRedirectMessage) {
  server.on("GET", "/api/legacy/", Reply::redirect(302, "/elsewhere/"));
  LogCapture log;

  const ApiClientError e = failureOf(client->get(QStringLiteral("legacy/")));

  const QString arabic =
      QStringLiteral("تمت إعادة توجيه الطلب بشكل غير متوقع. يرجى التأكد من مسار الخدمة.");
  // The client swaps the 302 for a 400 with a body of its own, so callers see no redirect status.
  EXPECT_EQ(e.kind(), ClientFailureKind::badResponse);
  EXPECT_EQ(e.status(), 400);
  EXPECT_EQ(e.body(), (Json{{"status", "error"}, {"message", toStd(arabic)}}));
  // As a 400 the kind is validation, not redirect, and since a 400 takes the body's message, the
  // Arabic redirect text comes through.
  EXPECT_EQ(classifyNetError(std::make_exception_ptr(e), true),
            AppError(ErrorType::validation, arabic));
  EXPECT_TRUE(
      log.contains(LogLevel::warning, QStringLiteral("API Redirection intercepted on: legacy/")));
  EXPECT_EQ(server.received().size(), 1);  // never followed
  EXPECT_EQ(signedOut.count(), 0);
}

TEST_F(TokenRefreshTest, RefreshedTokenResendsTheRequestUnchangedAndStoresTheNewTokens) {
  // The stored token is still the old one, so the first POST is refused, the refresh swaps the
  // tokens and the second POST is accepted.
  ordersAccept(kNewAccess);
  refreshAnswers(Reply::success({{"access", toStd(kNewAccess)}, {"refresh", toStd(kNewRefresh)}}));

  const ApiReply reply = test::await(postOrder());

  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body["data"]["order"], 1);
  EXPECT_EQ(stored(session_keys::accessToken), kNewAccess);
  EXPECT_EQ(stored(session_keys::refreshToken), kNewRefresh);
  EXPECT_EQ(signedOut.count(), 0);

  const auto refresh = server.received("POST", "/api/token/refresh/");
  ASSERT_EQ(refresh.size(), 1);
  EXPECT_EQ(refresh[0].json(), (test::ServerJson{{"refresh", toStd(kOldRefresh)}}));
  // The refresh carries its token in the body and goes out without the bearer token and the
  // signing headers of other requests.
  for (const char* name : {"Authorization", "X-Request-Signature", "X-Timestamp"})
    EXPECT_FALSE(refresh[0].hasHeader(name)) << name;
  EXPECT_EQ(refresh[0].header("Content-Type"), "application/json");

  const auto orders = server.received("POST", "/api/orders/");
  ASSERT_EQ(orders.size(), 2);
  EXPECT_EQ(orders[1].header("Authorization"), "Bearer " + kNewAccess.toUtf8());
  // Timestamp, correlation id and signature are reused, not made anew. The bearer token does
  // change, and the old signature must still verify beside it.
  for (const char* name : {"X-Correlation-ID", "X-Timestamp", "X-Request-Signature", "X-Device-ID",
                           "X-App-Version", "X-Is-Multipart"})
    EXPECT_EQ(orders[1].header(name), orders[0].header(name)) << name;
  EXPECT_EQ(orders[1].body, orders[0].body);
  EXPECT_EQ(orders[1].signatureValid, true);
}

TEST_F(TokenRefreshTest, RefreshWithoutANewRefreshTokenKeepsTheOldOne) {
  ordersAccept(kNewAccess);
  // The reply has no "refresh". Storing an empty one in its place would leave the session with
  // nothing to refresh with at the next expiry.
  refreshAnswers(Reply::success({{"access", "access-NEW-77b0"}}));
  test::await(postOrder());
  EXPECT_EQ(stored(session_keys::accessToken), kNewAccess);
  EXPECT_EQ(stored(session_keys::refreshToken), kOldRefresh);
}

TEST_F(TokenRefreshTest, FailedRefreshClearsTheSessionAndHandsBackThe401) {
  // Each row spoils the refresh in another way. In "refresh not a text" the access token is a
  // text, yet it is not stored either: the reply is taken whole or not at all.
  const std::pair<const char*, Reply> cases[] = {
      {"refused", Reply::error(400, QStringLiteral("Token is blacklisted"))},
      {"refresh endpoint answers 401", Reply::error(401, QStringLiteral("Token is invalid"))},
      {"no data", Reply::json(200, {{"status", "success"}})},
      {"data not a map", Reply::success(test::ServerJson::array({"x"}))},
      {"access not a text", Reply::success({{"access", 5}})},
      {"refresh not a text", Reply::success({{"access", "a"}, {"refresh", 9}})},
      {"server error", Reply::error(500, QStringLiteral("boom"))},
      {"connection dropped", Reply::drop()},
  };
  for (const auto& [name, refreshReply] : cases) {
    // The row before ended the session, so tokens and flag are set up afresh. The spy is cleared
    // after both steps, so events raised by them are not counted.
    signIn(kOldAccess, kOldRefresh);
    session.dismissEndedByServer();
    signedOut.clear();
    server.clearReceived();
    ordersAccept(kNewAccess);
    refreshAnswers(refreshReply);

    const ApiClientError e = failureOf(postOrder());

    EXPECT_EQ(e.status(), 401) << name;
    // The caller gets the first refusal, not that of the refresh: where the refresh says "Token is
    // blacklisted", the message is still "Token expired".
    EXPECT_EQ(e.body()["message"], "Token expired") << name;
    EXPECT_EQ(signedOut.count(), 1) << name;
    EXPECT_TRUE(session.endedByServer()) << name << ": the sign-in page says why";
    EXPECT_FALSE(storage->values.contains(session_keys::accessToken)) << name;
    EXPECT_FALSE(storage->values.contains(session_keys::refreshToken)) << name;
    EXPECT_EQ(server.received("POST", "/api/orders/").size(), 1) << name;  // not resent
  }
}

// The server knows no offline sign-in's token: its 401 used to start a
// refresh that failed and ended the session the user had just signed in to.
TEST_F(TokenRefreshTest, A401ToAnOfflineSignInsSessionStartsNoRefreshAndKeepsTheSession) {
  const QString offline = QStringLiteral("offline_token_3f0c");
  signIn(offline, offline);
  // This refresh would succeed, so one started by mistake would replace the stored tokens and show
  // up below.
  refreshAnswers(Reply::success({{"access", "access-NEW-77b0"}}));
  server.on("GET", "/api/patients/", Reply::error(401, QStringLiteral("Invalid token")));

  const ApiClientError e = failureOf(client->get(QStringLiteral("patients/")));

  EXPECT_EQ(e.status(), 401);
  EXPECT_TRUE(server.received("POST", "/api/token/refresh/").isEmpty());
  EXPECT_EQ(signedOut.count(), 0);
  EXPECT_FALSE(session.endedByServer());
  EXPECT_EQ(stored(session_keys::accessToken), offline);
  EXPECT_EQ(stored(session_keys::refreshToken), offline);
}

// A request that left while no one was signed in is refused after a sign-in:
// the refusal is of no session, and the one made since stays.
TEST_F(TokenRefreshTest, A401ToARequestSentWithoutASessionLeavesTheSessionMadeSince) {
  // Undoes the fixture's sign-in, so the request leaves without a token.
  storage->values.clear();
  // A refresh started by mistake would fail and end the new session, which the checks below would
  // show.
  refreshAnswers(Reply::error(401, QStringLiteral("Token is invalid")));
  server.on("GET", "/api/sync/pull/",
            Reply::error(401, QStringLiteral("Authentication credentials were not provided"))
                .after(std::chrono::milliseconds(100)));

  auto pull = client->get(QStringLiteral("sync/pull/"));
  // The request must have reached the server before the sign-in, or it could carry the new token.
  // The 100 ms delay of the reply leaves room for the sign-in to come before the 401.
  ASSERT_TRUE(server.waitForRequests(1));
  signIn(kNewAccess, kNewRefresh);
  const ApiClientError e = failureOf(std::move(pull));

  EXPECT_EQ(e.status(), 401);
  EXPECT_TRUE(server.received("POST", "/api/token/refresh/").isEmpty());
  EXPECT_EQ(signedOut.count(), 0);
  EXPECT_FALSE(session.endedByServer());
  EXPECT_EQ(stored(session_keys::accessToken), kNewAccess);
  EXPECT_EQ(stored(session_keys::refreshToken), kNewRefresh);
}

TEST_F(TokenRefreshTest, NoRefreshTokenClearsTheSessionOnce) {
  // The access token stays, so the order goes out with a bearer token and is refused, and then
  // there is nothing to refresh with.
  storage->values.remove(session_keys::refreshToken);
  ordersAccept(kNewAccess);
  const ApiClientError e = failureOf(postOrder());
  EXPECT_EQ(e.status(), 401);
  EXPECT_EQ(signedOut.count(), 1);
  EXPECT_TRUE(session.endedByServer());
  EXPECT_TRUE(server.received("POST", "/api/token/refresh/").isEmpty());
}

TEST_F(TokenRefreshTest, A401FromTheRefreshEndpointCalledDirectlyIsPassedOn) {
  server.on("POST", "/api/token/refresh/", Reply::error(401, QStringLiteral("Token is invalid")));
  // A 401 from this address is a refusal of the refresh token itself, so another refresh could not
  // mend it. The session stays as well, unlike after a failed refresh that the client started.
  const ApiClientError e =
      failureOf(client->post(QStringLiteral("token/refresh/"), Json{{"refresh", "x"}}));
  EXPECT_EQ(e.status(), 401);
  EXPECT_EQ(server.received().size(), 1);  // no refresh of its own
  EXPECT_EQ(signedOut.count(), 0);
  EXPECT_EQ(stored(session_keys::accessToken), kOldAccess);
}

// The resent request failing for another reason is that failure, not a sign-out.
TEST_F(TokenRefreshTest, ResentRequestFailingOtherwiseKeepsTheNewTokens) {
  refreshAnswers(Reply::success({{"access", toStd(kNewAccess)}, {"refresh", toStd(kNewRefresh)}}));
  // Queued replies are used in order: 401 for the first POST, 500 for the resend.
  server.once("POST", "/api/orders/", Reply::error(401, QStringLiteral("Token expired")));
  server.once("POST", "/api/orders/", Reply::error(500, QStringLiteral("Database unavailable")));

  const ApiClientError e = failureOf(postOrder());

  EXPECT_EQ(e.status(), 500);
  EXPECT_EQ(e.body()["message"], "Database unavailable");
  EXPECT_EQ(signedOut.count(), 0);
  EXPECT_FALSE(session.endedByServer());
  // The refresh itself worked, so its tokens stay whatever becomes of the resent request.
  EXPECT_EQ(stored(session_keys::accessToken), kNewAccess);
  EXPECT_EQ(stored(session_keys::refreshToken), kNewRefresh);
}

TEST_F(TokenRefreshTest, ResentRequestRefusedAgainClearsTheSession) {
  // No token in this test equals "never", so the order is refused with the old token and again
  // with the new one.
  ordersAccept(QStringLiteral("never"));
  refreshAnswers(Reply::success({{"access", toStd(kNewAccess)}, {"refresh", toStd(kNewRefresh)}}));
  const ApiClientError e = failureOf(postOrder());
  EXPECT_EQ(e.status(), 401);
  EXPECT_EQ(signedOut.count(), 1);
  EXPECT_FALSE(storage->values.contains(session_keys::accessToken));
  // One resend and no more: the second 401 ends the session. Another refresh here could go round
  // for as long as the server refuses.
  EXPECT_EQ(server.received("POST", "/api/orders/").size(), 2);
}

TEST_F(TokenRefreshTest, Concurrent401sAreHandledOneAfterAnotherEachWithItsOwnRefresh) {
  // A server that rotates refresh tokens and accepts each refresh token once:
  // two refreshes run side by side with the same token would sign the user out.
  auto state =
      std::make_shared<std::pair<int, QString>>(1, kOldRefresh);  // generation, valid refresh
  server.on("POST", "/api/token/refresh/", [state](const ReceivedRequest& r) {
    if (QString::fromStdString(r.json().value("refresh", "")) != state->second)
      return Reply::error(401, QStringLiteral("Token is invalid"));
    // From generation 1 the first refresh gives access-2 and refresh-2, and the old refresh token
    // is refused from then on.
    ++state->first;
    state->second = QStringLiteral("refresh-%1").arg(state->first);
    return Reply::success({{"access", QStringLiteral("access-%1").arg(state->first).toStdString()},
                           {"refresh", state->second.toStdString()}});
  });
  server.on("GET", "/api/items/", [state](const ReceivedRequest& r) {
    // Just the newest access token is accepted, so a resend has to be answered before the next
    // refresh: once access-3 exists, a request carrying access-2 gets a 401.
    if (r.header("Authorization") == QStringLiteral("Bearer access-%1").arg(state->first).toUtf8())
      return Reply::success({{"ok", true}});
    // Late enough that all three requests were sent with the old token.
    return Reply::error(401, QStringLiteral("Token expired")).after(std::chrono::milliseconds(50));
  });

  auto a = client->get(QStringLiteral("items/"));
  auto b = client->get(QStringLiteral("items/"));
  auto c = client->get(QStringLiteral("items/"));
  EXPECT_EQ(test::await(std::move(a)).status, 200);
  EXPECT_EQ(test::await(std::move(b)).status, 200);
  EXPECT_EQ(test::await(std::move(c)).status, 200);

  const auto refreshes = server.received("POST", "/api/token/refresh/");
  // The refreshes are not shared. Each 401 runs its own with the refresh token stored by the one
  // before: the old one, refresh-2, then refresh-3, ending at generation 4 with access-4.
  ASSERT_EQ(refreshes.size(), 3);
  EXPECT_EQ(refreshes[0].json()["refresh"], toStd(kOldRefresh));
  EXPECT_EQ(refreshes[1].json()["refresh"], "refresh-2");
  EXPECT_EQ(refreshes[2].json()["refresh"], "refresh-3");
  EXPECT_EQ(stored(session_keys::accessToken), QStringLiteral("access-4"));
  EXPECT_EQ(signedOut.count(), 0);
}

TEST_F(TokenRefreshTest, LogLinesNeverCarryTokensOrTheSigningKey) {
  LogCapture log;
  ordersAccept(kNewAccess);
  refreshAnswers(Reply::success({{"access", toStd(kNewAccess)}, {"refresh", toStd(kNewRefresh)}}));
  test::await(postOrder());
  // Gives the log a failed GET whose query carries a token to search for.
  server.on("GET", "/api/a/", Reply::error(403, QStringLiteral("no")));
  (void)failureOf(
      client->get(QStringLiteral("a/"), {{QStringLiteral("token"), QStringLiteral("q-9d1e")}}));
  // And the path where the refresh fails and the session ends.
  ordersAccept(QStringLiteral("never"));
  (void)failureOf(postOrder());

  const QString text = log.allText();
  // These lines have to be present, or an empty log would pass the searches for secrets below.
  EXPECT_TRUE(text.contains(QStringLiteral("HTTP request: POST ")));
  EXPECT_TRUE(text.contains(QStringLiteral("Authorization: <masked>")));
  EXPECT_TRUE(text.contains(QStringLiteral("HTTP failure: GET ")));
  // Nor queries, which can carry tokens and search terms.
  for (const QString& secret :
       {kOldAccess, kOldRefresh, kNewAccess, kNewRefresh,
        QString::fromLatin1(test::LoopbackServer::testSigningKey()), QStringLiteral("q-9d1e")})
    EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
  // Bodies are not written either.
  EXPECT_FALSE(text.contains(QStringLiteral("cbc")));
}

// --- the client going with requests out ----------------------------------------

struct Outcome {
  // Set however the task ends, so an unexpected exception is not mistaken for a hang.
  bool done = false;
  // Stays empty on success and on an exception other than ApiClientError, so neither compares
  // equal to cancelled.
  std::optional<ClientFailureKind> kind;
};

// Owns the task through its by-value parameter but writes to out by reference, so the Outcome must
// outlive the coroutine. The test below declares its outcomes before the tasks, and so they are
// destroyed after them.
QCoro::Task<> recordOutcome(QCoro::Task<ApiReply> task, Outcome& out) {
  try {
    co_await std::move(task);
  } catch (const ApiClientError& e) {
    out.kind = e.kind();
  } catch (...) {
  }
  out.done = true;
}

TEST_F(TokenRefreshTest, RequestsOutWhenTheClientGoesEndCancelledAndKeepTheSession) {
  server.on("GET", "/api/stalled/", Reply::stall());
  ordersAccept(kNewAccess);
  // The order is refused and its refresh then hangs, so the client goes in the middle of a
  // refresh.
  refreshAnswers(Reply::stall());

  Outcome onTheWire;
  Outcome refreshing;
  Outcome justSent;
  auto first = recordOutcome(client->get(QStringLiteral("stalled/")), onTheWire);
  auto second = recordOutcome(postOrder(), refreshing);
  ASSERT_TRUE(server.waitForRequests(3));  // the two requests and the refresh
  // Started after the wait, so nothing tells whether it has reached the server when the client is
  // destroyed.
  auto third = recordOutcome(client->get(QStringLiteral("stalled/")), justSent);

  client.reset();

  for (Outcome* o : {&onTheWire, &refreshing, &justSent}) {
    // The limit of two seconds turns a task that is not resumed into a failed check instead of an
    // endless wait.
    EXPECT_TRUE(test::waitUntil([o] { return o->done; }, std::chrono::seconds(2)));
    EXPECT_EQ(o->kind, ClientFailureKind::cancelled);
  }
  // A refresh cut off by the client's end is not a refused one: the tokens stay and no sign-out is
  // reported.
  EXPECT_EQ(stored(session_keys::accessToken), kOldAccess);
  EXPECT_EQ(stored(session_keys::refreshToken), kOldRefresh);
  EXPECT_EQ(signedOut.count(), 0);
}

}  // namespace
}  // namespace hc
