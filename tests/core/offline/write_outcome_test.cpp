// What becomes of one write: posted, queued or refused, by what the server
// answered (or did not), with the caller's local copy undone when nothing
// was kept.

#include "core/offline/write_outcome.h"
#include "core/network/api_client_error.h"
#include "core/network/api_response.h"
#include "core/network/client_fixture.h"
#include "core/network/error_kinds.h"
#include "support/log_capture.h"
#include "support/recording_outbox.h"
#include "support/test_certificate.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;

// The fixture joins a real client and loopback server to a recording outbox, so a test can compare
// what the server received, what the outbox kept and how often the local copy was undone.
class WriteOutcomeTest : public test::ClientFixture {
 protected:
  WriteOutcomeTest() { signIn(u"acc"_s, u"ref"_s); }

  WriteChannel channel(ApiClient* over = nullptr) {
    ApiClient* c = over ? over : client.get();
    // The deleter does nothing because the client belongs to the fixture or to the caller's stack.
    // It must therefore outlive the write, which holds because send() waits for the result before
    // returning.
    return WriteChannel{.client = std::shared_ptr<ApiClient>(c, [](ApiClient*) {}),
                        .outbox = outbox,
                        .session = &session,
                        .offline = [this] { return offline; },
                        .uuids = [] { return u"uuid-new"_s; }};
  }

  WriteRequest expense() {
    WriteRequest request{.endpoint = u"finance/expenses/"_s,
                         .payload = {{"amount", "1500.00"}, {"description", "Fuel"}},
                         .priority = 50};
    // Counts calls instead of undoing anything, so a test can tell one rollback from none or two.
    request.rollback = [this] { ++rollbacks; };
    return request;
  }

  // Waits for the whole write, so outbox, counters and log can be checked as soon as it returns.
  // An exception from sendOrQueue comes out here too; the test of an outbox that cannot keep a
  // write relies on that.
  WriteOutcome send(WriteRequest request, ApiClient* over = nullptr) {
    return test::await(sendOrQueue(channel(over), std::move(request)));
  }

  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  bool offline = false;
  int rollbacks = 0;
  test::LogCapture log;
};

TEST_F(WriteOutcomeTest, ServerAnswersDecidePostedQueuedOrRefused) {
  struct Case {
    const char* name;
    Reply reply;
    WriteStatus expected;
    ReplyCheck check = ReplyCheck::envelope;
  };
  // The 429 and 5xx rows leave the write queued, while the other 4xx rows and the redirect refuse
  // it. With a 200 the body decides: {"id": 9} is posted under the lenient check but refused under
  // the envelope check, which wants a status of success.
  const Case cases[] = {
      {"success", Reply::success({{"id", 9}}), WriteStatus::posted},
      {"201 success", Reply::json(201, {{"status", "success"}}), WriteStatus::posted},
      {"lenient, no envelope", Reply::json(200, {{"id", 9}}), WriteStatus::posted,
       ReplyCheck::lenient},
      {"500", Reply::error(500, u"boom"_s), WriteStatus::queued},
      {"502", Reply::error(502, u"gateway"_s), WriteStatus::queued},
      {"503", Reply::error(503, u"maintenance"_s), WriteStatus::queued},
      {"504", Reply::error(504, u"gateway time-out"_s), WriteStatus::queued},
      {"429", Reply::error(429, u"slow down"_s), WriteStatus::queued},
      {"400", Reply::error(400, u"Amount is required"_s), WriteStatus::refused},
      {"403", Reply::error(403, u"Not your facility"_s), WriteStatus::refused},
      {"404", Reply::error(404, u"No such shift"_s), WriteStatus::refused},
      {"409", Reply::error(409, u"Already closed"_s), WriteStatus::refused},
      {"422", Reply::error(422, u"Bad amount"_s), WriteStatus::refused},
      {"redirect", Reply::redirect(302, "/elsewhere/"), WriteStatus::refused},
      {"envelope error", Reply::json(200, {{"status", "error"}, {"message", "Shift closed"}}),
       WriteStatus::refused},
      {"envelope without status", Reply::json(200, {{"id", 9}}), WriteStatus::refused},
      {"lenient, explicit error", Reply::json(200, {{"status", "error"}}), WriteStatus::refused,
       ReplyCheck::lenient},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so anything left from one row would be counted in
    // the next.
    outbox->writes.clear();
    outbox->dropped.clear();
    rollbacks = 0;
    server.once("POST", "/api/finance/expenses/", c.reply);
    WriteRequest request = expense();
    request.check = c.check;

    const WriteOutcome outcome = send(std::move(request));

    EXPECT_EQ(outcome.status, c.expected);
    // Held while the request ran; the answer dropped it, silence released it.
    EXPECT_EQ(outbox->writes.size(), c.expected == WriteStatus::queued ? 1u : 0u);
    // A 503 row ends with one kept write and no drop; a 409 row with none kept and one drop.
    EXPECT_EQ(outbox->dropped.size(), c.expected == WriteStatus::queued ? 0u : 1u);
    if (!outbox->writes.empty()) {
      EXPECT_FALSE(outbox->writes[0].held);
      EXPECT_EQ(outbox->writes[0].mutationId, outcome.queued.mutationId);
    }
    if (!outbox->dropped.empty()) {
      EXPECT_EQ(outbox->dropped[0].end,
                c.expected == WriteStatus::posted ? HeldWriteEnd::posted : HeldWriteEnd::refused);
    }
    // A queued write may still reach the server, so its local copy stays; a refusal undoes it
    // exactly once.
    EXPECT_EQ(rollbacks, c.expected == WriteStatus::refused ? 1 : 0);
    EXPECT_EQ(outcome.message().isEmpty(), c.expected != WriteStatus::refused);
  }
}

TEST_F(WriteOutcomeTest, PostedAndQueuedCopiesCarryTheSameOfflineId) {
  server.once("POST", "/api/finance/expenses/", Reply::success({{"id", 9}}));
  const WriteOutcome posted = send(expense());
  EXPECT_EQ(posted.reply["data"]["id"], 9);
  // expense() sets no offline_id, so the id comes from the channel's uuids, and the body sent
  // carries the same one.
  EXPECT_EQ(posted.offlineId, u"uuid-new"_s);
  EXPECT_EQ(server.received("POST", "/api/finance/expenses/").front().json()["offline_id"],
            "uuid-new");

  // A write whose reply was lost goes again under the id it had.
  server.once("POST", "/api/finance/expenses/", Reply::error(503, u"later"_s));
  WriteRequest again = expense();
  // An id already in the payload wins over a new one. The number 42 becomes the text "42" in both
  // the outcome and the kept payload, not "uuid-new".
  again.payload["offline_id"] = 42;
  const WriteOutcome queued = send(std::move(again));
  ASSERT_TRUE(queued.isQueued());
  EXPECT_EQ(queued.offlineId, u"42"_s);
  EXPECT_EQ(outbox->writes.front().payload["offline_id"], "42");
  EXPECT_EQ(outbox->writes.front().priority, 50);
  EXPECT_EQ(outbox->writes.front().method, u"POST"_s);
  EXPECT_TRUE(queued.failure) << "the reason it waits";
}

// Kept before it leaves: an application that ends while the request runs
// still has the write in its outbox.
TEST_F(WriteOutcomeTest, AJsonWriteIsHeldInTheOutboxWhileItsRequestRuns) {
  std::vector<bool> heldWhileSent;
  // The snapshot has to be taken inside the handler: once the reply is in, the write is dropped
  // and the outbox is empty again.
  server.on("POST", "/api/finance/expenses/", [&](const test::ReceivedRequest&) {
    for (const auto& w : outbox->writes) heldWhileSent.push_back(w.held);
    return Reply::success({{"id", 9}});
  });
  EXPECT_TRUE(send(expense()).isPosted());
  EXPECT_EQ(heldWhileSent, std::vector<bool>{true});
  EXPECT_TRUE(outbox->writes.empty());

  // An outbox that cannot hold it does not stop the request.
  outbox->fails = true;
  server.on("POST", "/api/finance/expenses/", Reply::success({{"id", 10}}));
  EXPECT_TRUE(send(expense()).isPosted());
}

TEST_F(WriteOutcomeTest, RefusalsCarryTheServersMessageThroughTheMapper) {
  server.once("POST", "/api/finance/expenses/",
              Reply::json(200, {{"status", "error"}, {"message", "Shift closed"}}));
  EXPECT_EQ(send(expense()).message(false), u"Shift closed"_s);

  server.once("POST", "/api/finance/expenses/", Reply::json(200, {{"status", "failed"}}));
  WriteRequest silent = expense();
  // The reply has a status but no message, so the request's own fallback fills in.
  silent.refusalFallback = u"Failed to log expense."_s;
  EXPECT_EQ(send(std::move(silent)).message(false), u"Failed to log expense."_s);

  server.once("POST", "/api/finance/expenses/", Reply::error(409, u"Already closed"_s));
  EXPECT_EQ(send(expense()).message(), u"Already closed"_s);
}

// No answer at all: a closed port, a dropped connection, a stalled server
// and a certificate the client does not trust all leave the write queued.
TEST_F(WriteOutcomeTest, EveryTransportFailureQueues) {
  quint16 closedPort = 0;
  {
    // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
    // block, so nothing listens there and a connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  // Nothing tells the client to trust this certificate, so the TLS handshake fails before an
  // answer can arrive.
  const test::TestCertificate certificate = test::makeSelfSignedCertificate();
  test::LoopbackServer tls(certificate.certificate, certificate.key);
  tls.setSigningKey(test::LoopbackServer::testSigningKey());
  server.on("POST", "/api/drop/", Reply::drop());
  server.on("POST", "/api/stall/", Reply::stall());

  struct Case {
    const char* name;
    QString address;
    QString endpoint;
    ClientFailureKind kind;
  };
  const Case cases[] = {
      {"refused", u"http://127.0.0.1:%1"_s.arg(closedPort), u"x/"_s,
       ClientFailureKind::connectionError},
      {"dropped", server.baseUrl(), u"drop/"_s, ClientFailureKind::unknown},
      {"time-out", server.baseUrl(), u"stall/"_s, ClientFailureKind::receiveTimeout},
      {"untrusted certificate", tls.baseUrl(), u"x/"_s, ClientFailureKind::badCertificate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outbox->writes.clear();
    ApiClientConfig config = this->config();
    config.serverAddress = c.address;
    // The short last limit ends the stalled row after about 200 ms as receiveTimeout, instead of
    // holding up the test.
    config.timeouts = {5s, 5s, 200ms};
    ApiClient real(std::move(config), session, systemClock());
    WriteRequest request = expense();
    request.endpoint = c.endpoint;

    const WriteOutcome outcome = send(std::move(request), &real);

    EXPECT_EQ(outcome.status, WriteStatus::queued);
    ASSERT_EQ(outbox->writes.size(), 1u);
    EXPECT_EQ(outbox->writes.front().endpoint, c.endpoint);
    EXPECT_EQ(rollbacks, 0);
    // An exception_ptr can be looked into only by rethrowing it, and it must not be null. Another
    // exception type would pass this handler and fail the test.
    try {
      std::rethrow_exception(outcome.failure);
    } catch (const ApiClientError& e) {
      EXPECT_EQ(e.kind(), c.kind);
    }
  }
}

TEST_F(WriteOutcomeTest, OfflineDeviceQueuesWithoutAsking) {
  offline = true;
  const WriteOutcome outcome = send(expense());
  EXPECT_TRUE(outcome.isQueued());
  // No request was made, so there is no failure to carry, unlike a write queued after a 503.
  EXPECT_FALSE(outcome.failure);
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_EQ(outbox->writes.size(), 1u);
}

// The server knows no token of an offline sign-in: it would answer 401, and
// the refresh that follows would end the user's session. The write waits
// for an online sign-in instead, and the session stays.
TEST_F(WriteOutcomeTest, OfflineSignInSessionQueuesAndKeepsTheSession) {
  signIn(u"offline_token_abc"_s, u"offline_token_abc"_s);
  // This answer must stay unused; if the write were sent, received() would no longer be empty.
  server.on("POST", "/api/finance/expenses/", Reply::error(401, u"Invalid token"_s));

  const WriteOutcome outcome = send(expense());

  EXPECT_TRUE(outcome.isQueued());
  EXPECT_EQ(outbox->writes.size(), 1u);
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_EQ(storage->values.value(session_keys::accessToken), u"offline_token_abc"_s);
  EXPECT_EQ(rollbacks, 0);
}

TEST_F(WriteOutcomeTest, OnlineSessionWhose401CannotBeRepairedIsRefused) {
  // Without a refresh token the 401 cannot be answered by renewing the session. It then counts as
  // an answer, so the write is refused and leaves the outbox rather than waiting.
  storage->values.remove(session_keys::refreshToken);
  server.on("POST", "/api/finance/expenses/", Reply::error(401, u"Token expired"_s));
  const WriteOutcome outcome = send(expense());
  EXPECT_TRUE(outcome.isRefused());
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(WriteOutcomeTest, WriteTheOutboxCannotKeepFailsAfterUndoingTheLocalCopy) {
  outbox->fails = true;
  // A 503 would normally queue the write. With an outbox that fails there is nowhere to keep it,
  // so neither posted, queued nor refused is true and the call has to throw.
  server.on("POST", "/api/finance/expenses/", Reply::error(503, u"later"_s));
  try {
    send(expense());
    ADD_FAILURE() << "reported as kept";
  } catch (const OutboxWriteError& e) {
    EXPECT_EQ(netErrorMessage(std::current_exception(), false), u"Not kept."_s);
  }
  // Nothing kept the write, so the local copy has to go, once, before the error reaches the
  // caller.
  EXPECT_EQ(rollbacks, 1);
}

TEST_F(WriteOutcomeTest, FailingRollbackIsLoggedAndTheRefusalStands) {
  server.on("POST", "/api/finance/expenses/", Reply::error(400, u"No"_s));
  WriteRequest request = expense();
  // The exception must stay inside sendOrQueue: it becomes a warning, and the caller still sees
  // the server's refusal.
  request.rollback = [] { throw std::runtime_error("box closed"); };
  EXPECT_TRUE(send(std::move(request)).isRefused());
  EXPECT_TRUE(log.contains(LogLevel::warning,
                           u"Could not undo the local copy of a write to finance/expenses/"_s));
}

TEST_F(WriteOutcomeTest, FilesGoAsAFormAndWaitAsAMultipartWrite) {
  QTemporaryDir dir;
  const QString scan = dir.filePath(u"scan.png"_s);
  {
    // The inner block closes the file, which flushes its bytes to disk before the upload reads it.
    QFile file(scan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG image");
  }
  // specimen is sent as the text 7, while the null note gets no form part at all.
  WriteRequest request{.endpoint = u"lab/results/upload/"_s,
                       .payload = {{"specimen", 7}, {"note", nullptr}},
                       .files = {{u"image"_s, scan}}};
  server.once("POST", "/api/lab/results/upload/", Reply::success(nullptr));
  // send() takes its request by value, so this one stays whole for the second send and for the
  // comparison of files at the end.
  ASSERT_TRUE(send(request).isPosted());
  const test::ReceivedRequest sent = server.received("POST", "/api/lab/results/upload/").front();
  EXPECT_EQ(sent.header("X-Is-Multipart"), "true");
  EXPECT_TRUE(sent.body.contains("name=\"specimen\"\r\n\r\n7\r\n"));
  EXPECT_FALSE(sent.body.contains("name=\"note\""));
  EXPECT_TRUE(sent.body.contains("filename=\"scan.png\""));

  server.once("POST", "/api/lab/results/upload/", Reply::error(502, u"later"_s));
  ASSERT_TRUE(send(request).isQueued());
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_TRUE(outbox->writes.front().multipart);
  EXPECT_EQ(outbox->writes.front().files, request.files);
}

TEST(CheckApiReply, AcceptsOnlySuccessAndCarriesTheMessageOrTheFallback) {
  EXPECT_NO_THROW(checkApiReply(Json{{"status", "success"}}));
  struct Case {
    const char* name;
    Json reply;
    QString message;
  };
  // Text is taken from message where it has something to show: 7 becomes "7", but two spaces count
  // as blank and give the default. The status match is case-sensitive, so "SUCCESS" is rejected,
  // and so is an array.
  const Case cases[] = {
      {"error with message", {{"status", "error"}, {"message", "Bed taken"}}, u"Bed taken"_s},
      {"blank message", {{"status", "error"}, {"message", "  "}}, u"API Error"_s},
      {"no status", {{"data", {1, 2}}}, u"API Error"_s},
      {"status of another case", {{"status", "SUCCESS"}}, u"API Error"_s},
      {"not an object", Json::array({1, 2}), u"API Error"_s},
      {"numeric message", {{"status", "error"}, {"message", 7}}, u"7"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      checkApiReply(c.reply);
      // Reached when checkApiReply returns normally; without it a wrongly accepted reply would
      // pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const ApiReplyError& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.reply(), c.reply);
      EXPECT_EQ(netErrorMessage(std::current_exception(), false), c.message);
    }
  }
  try {
    checkApiReply(Json{{"status", "error"}}, u"Failed to update profile on server."_s);
  } catch (const ApiReplyError& e) {
    EXPECT_EQ(e.message(), u"Failed to update profile on server."_s);
  }
}

}  // namespace
}  // namespace hc
