/*
 * Runs the API client against a loopback HTTP server and reads back the requests as they arrived.
 * A test scripts a reply for a method and path, sends through the client, and then checks the
 * headers, body and signature received or the error that came out. Session values are placed
 * straight into the fake storage, from which the client takes its token, tenant and device id. The
 * fake clock and clockOffset together fix the signing time, so expected timestamps can be computed
 * exactly.
 */
#include "client_fixture.h"
#include "core/network/api_interceptor.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/network/server_clock.h"
#include "core/startup.h"

#include <QUrlQuery>

namespace hc {
namespace {

using test::LoopbackServer;
using test::ReceivedRequest;
using test::Reply;

// Works out the expected signature independently of the client, over the timestamp, a dot and the
// body, in that order.
QByteArray signatureOf(const QByteArray& timestamp, const QByteArray& body) {
  return requestSignature(LoopbackServer::testSigningKey(), timestamp + '.' + body);
}

class ApiClientTest : public test::ClientFixture {};

TEST_F(ApiClientTest, GetCarriesIdentificationHeadersAndNoSignature) {
  signIn(QStringLiteral("acc-1"), QStringLiteral("ref-1"));
  storage->values.insert(session_keys::tenantId, QStringLiteral("tenant-9"));
  server.on("GET", "/api/patients/", Reply::success({{"count", 2}}));

  const ApiReply reply = test::await(client->get(QStringLiteral("patients/")));

  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body["data"]["count"], 2);
  ASSERT_EQ(server.received().size(), 1);
  const ReceivedRequest& r = server.received()[0];
  EXPECT_EQ(r.path, QStringLiteral("/api/patients/"));
  EXPECT_EQ(r.header("Accept"), "application/json");
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  // The fixture numbers its ids in the order they are asked for, so uuid-1 and uuid-2 also show
  // which of the two was created first.
  EXPECT_EQ(r.header("X-Device-ID"), "uuid-1");  // created before the correlation id
  EXPECT_EQ(r.header("X-Correlation-ID"), "uuid-2");
  EXPECT_EQ(r.header("X-App-Version"), "1.0.0+7");
  EXPECT_EQ(r.header("Authorization"), "Bearer acc-1");
  EXPECT_EQ(r.header("X-Tenant-ID"), "tenant-9");
  // A GET is not signed, so neither the signature nor the headers that go with it may appear.
  for (const char* name : {"X-Timestamp", "X-Request-Signature", "X-Is-Multipart"})
    EXPECT_FALSE(r.hasHeader(name)) << name;
}

TEST_F(ApiClientTest, PostSendsExactlyTheSignedJsonText) {
  // Stands for a server clock that runs 1234 ms ahead; the signed timestamp has to include it.
  clockOffset = 1234;
  server.on("POST", "/api/orders/", Reply::success(nullptr));
  // Key order, integer and real forms and non-ASCII text must survive as written.
  const Json body =
      Json::parse(R"({"zeta":1,"alpha":1500.0,"name":"أمل","nested":{"b":[1,2.5],"a":null}})");

  test::await(client->post(QStringLiteral("orders/"), body));

  ASSERT_EQ(server.received().size(), 1);
  const ReceivedRequest& r = server.received()[0];
  // Compared byte for byte. Sorted keys or 1500 in place of 1500.0 would still be equal JSON, but
  // it would no longer be the text that was written.
  EXPECT_EQ(
      r.body,
      QByteArray(R"({"zeta":1,"alpha":1500.0,"name":"أمل","nested":{"b":[1,2.5],"a":null}})"));
  const QByteArray timestamp = QByteArray::number(clock.nowMs() + 1234);
  EXPECT_EQ(r.header("X-Timestamp"), timestamp);
  // Calculated from the body the server received, so it fails if the client signs one text and
  // sends another.
  EXPECT_EQ(r.header("X-Request-Signature"), signatureOf(timestamp, r.body));
  EXPECT_EQ(r.header("X-Request-Signature").size(), 64);
  EXPECT_EQ(r.header("X-Is-Multipart"), "false");
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.signatureValid, true);
}

TEST_F(ApiClientTest, SigningTimeFollowsTheServerClockOffsetSetAtSignIn) {
  auto c = config();
  // Without a function of its own the client falls back to the offset shared by the whole process.
  c.clockOffset = nullptr;  // the process-wide offset
  client = makeClient(c);
  server.on("POST", "/api/ping/", Reply::success(nullptr));
  // The server's time is given as 90 seconds ahead of the fake clock, which makes the offset
  // 90,000 ms.
  setServerClockOffsetFromServerTime(clock.nowMs() + 90'000, clock);
  test::await(client->post(QStringLiteral("ping/")));
  // The offset is global, so it is put back before the checks and before another test can see it.
  setServerClockOffset(0);
  const ReceivedRequest& r = server.received().at(0);
  EXPECT_EQ(r.header("X-Timestamp"), QByteArray::number(clock.nowMs() + 90'000));
  EXPECT_EQ(r.signatureValid, true);
}

TEST_F(ApiClientTest, BodiesOtherThanMapsAreSentAsTheirTextForm) {
  struct Case {
    QByteArray method;
    Json body;
    QByteArray sent;
  };
  // A string goes out without JSON quotes, an array as compact JSON with 3.0 kept as a real, and
  // null as an empty body.
  const Case cases[] = {
      {"PUT", Json("plain text"), "plain text"},
      {"PATCH", Json::parse(R"([1,"two",3.0])"), R"([1,"two",3.0])"},
      {"DELETE", Json(), ""},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that index 0 below is the request just sent.
    server.clearReceived();
    server.on(c.method, "/api/items/7/", Reply::success(nullptr));
    test::await(client->send(ApiRequest{c.method, QStringLiteral("items/7/"), {}, c.body, {}}));
    ASSERT_EQ(server.received().size(), 1) << c.method.constData();
    const ReceivedRequest& r = server.received()[0];
    EXPECT_EQ(r.body, c.sent) << c.method.constData();
    EXPECT_EQ(r.header("X-Request-Signature"), signatureOf(r.header("X-Timestamp"), c.sent))
        << c.method.constData();
    EXPECT_EQ(r.signatureValid, true) << c.method.constData();
  }
}

// An empty body still leaves the dot in the signed text, so what is signed is the timestamp
// followed by "." and nothing else.
TEST_F(ApiClientTest, DeleteWithoutBodyIsSignedOverTimestampAndDot) {
  server.on("DELETE", "/api/items/7/", Reply::success(nullptr));
  test::await(client->del(QStringLiteral("items/7/")));
  const ReceivedRequest& r = server.received().at(0);
  EXPECT_TRUE(r.body.isEmpty());
  EXPECT_EQ(r.header("X-Request-Signature"),
            requestSignature(LoopbackServer::testSigningKey(), r.header("X-Timestamp") + "."));
}

// The form's content is not covered by the signature. X-Is-Multipart is "true" here and "false"
// for a JSON body, which tells the server which of the two rules applies.
TEST_F(ApiClientTest, MultipartUploadIsSignedOverTimestampAndDotOnly) {
  server.on("POST", "/api/patients/upload-external/", Reply::success(nullptr));
  MultipartForm form;
  form.addField(QStringLiteral("patient_id"), QStringLiteral("42"))
      .addFile(QStringLiteral("file"), QStringLiteral("scan \"1\".pdf"), "%PDF-1.4 data",
               "application/pdf");

  test::await(client->upload(QStringLiteral("patients/upload-external/"), form));

  const ReceivedRequest& r = server.received().at(0);
  EXPECT_EQ(r.header("X-Is-Multipart"), "true");
  EXPECT_TRUE(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
  EXPECT_EQ(r.header("X-Request-Signature"),
            requestSignature(LoopbackServer::testSigningKey(), r.header("X-Timestamp") + "."));
  EXPECT_EQ(r.signatureValid, true);
  EXPECT_TRUE(r.body.contains("name=\"patient_id\"\r\n\r\n42\r\n"));
  // Quotes in a file name are written as %22, because a bare quote would end the filename
  // parameter early.
  EXPECT_TRUE(r.body.contains("filename=\"scan %221%22.pdf\"\r\nContent-Type: application/pdf"));
  EXPECT_TRUE(r.body.contains("%PDF-1.4 data"));
}

TEST_F(ApiClientTest, DeviceIdentifierIsCreatedOnceAndKeptAcrossSignOut) {
  server.on("GET", "/api/ping/", Reply::success(nullptr));
  // Two requests at once on a new machine: the queue lets only one create it.
  auto first = client->get(QStringLiteral("ping/"));
  // Started before the first is awaited, so both can find the storage without a device id.
  auto second = client->get(QStringLiteral("ping/"));
  test::await(std::move(first));
  test::await(std::move(second));
  // Signing out clears the session but has to leave the device id, which belongs to the machine
  // and not to the user.
  test::await(session.clearSession());
  test::await(client->get(QStringLiteral("ping/")));

  ASSERT_EQ(server.received().size(), 3);
  const QByteArray device = storage->values.value(session_keys::deviceId).toUtf8();
  EXPECT_FALSE(device.isEmpty());
  QSet<QByteArray> correlation;
  for (const auto& r : server.received()) {
    EXPECT_EQ(r.header("X-Device-ID"), device);
    correlation.insert(r.header("X-Correlation-ID"));
  }
  EXPECT_EQ(correlation.size(), 3);  // same millisecond on the fake clock, still distinct
  // One write for three requests: neither the parallel request nor the one after signing out made
  // a new id.
  EXPECT_EQ(storage->calls.count(QStringLiteral("write:device_id")), 1);
}

TEST_F(ApiClientTest, WithoutSessionNoTokenAndNoTenantEvenFromALeftOverCopy) {
  server.on("GET", "/api/ping/", Reply::success(nullptr));
  test::await(client->get(QStringLiteral("ping/")));
  // A copy of an earlier session's tenant names no one's facility now.
  storage->values.insert(session_keys::tenantHeaderFallback, QStringLiteral("tenant-copy"));
  test::await(client->get(QStringLiteral("ping/")));
  // Empty stored values count as absent. Otherwise the header would go out as "Bearer " with no
  // token behind it.
  storage->values.insert(session_keys::tenantId, QString());
  storage->values.insert(session_keys::accessToken, QString());
  test::await(client->get(QStringLiteral("ping/")));

  ASSERT_EQ(server.received().size(), 3);
  for (const auto& r : server.received()) {
    EXPECT_FALSE(r.hasHeader("Authorization"));
    EXPECT_FALSE(r.hasHeader("X-Tenant-ID"));
  }
}

// The user is signed in here, so the headers are missing because of the option and not for lack of
// a session. The request is still signed.
TEST_F(ApiClientTest, ARequestWithoutTheSessionCarriesNoTokenOrTenantAndEndsNoSession) {
  signIn(QStringLiteral("acc-1"), QStringLiteral("ref-1"));
  storage->values.insert(session_keys::tenantId, QStringLiteral("tenant-9"));
  server.on("POST", "/api/auth/register/", Reply::error(401, QStringLiteral("no")));
  RequestOptions options;
  options.withoutSession = true;
  const ApiClientError e =
      failureOf(client->post(QStringLiteral("auth/register/"), Json{{"a", 1}}, options));
  EXPECT_EQ(e.status(), 401);
  const auto sent = server.received("POST", "/api/auth/register/");
  ASSERT_EQ(sent.size(), 1);
  EXPECT_FALSE(sent[0].hasHeader("Authorization"));
  EXPECT_FALSE(sent[0].hasHeader("X-Tenant-ID"));
  EXPECT_EQ(sent[0].signatureValid, true);
  // A 401 here says nothing about the stored token, since none was sent. It must neither start a
  // refresh nor sign the user out.
  EXPECT_TRUE(server.received("POST", "/api/token/refresh/").isEmpty());
  EXPECT_EQ(storage->values.value(session_keys::accessToken), QStringLiteral("acc-1"));
}

TEST_F(ApiClientTest, OtherHostsGetNeitherTokenNorSignature) {
  signIn(QStringLiteral("acc-1"), QStringLiteral("ref-1"));
  // A second server on another address. A full address passed as the path goes there instead of to
  // the configured base.
  LoopbackServer other;
  other.setSigningKey({});
  other.on("POST", "/print/receipt/", Reply::text(200, "<html>receipt</html>", "text/html"));
  other.on("GET", "/secure/", Reply::error(401, QStringLiteral("no")));

  const ApiReply reply = test::await(
      client->post(other.baseUrl() + QStringLiteral("/print/receipt/"), Json{{"id", 1}}));
  const ApiClientError refused =
      failureOf(client->get(other.baseUrl() + QStringLiteral("/secure/")));

  // A reply that is not JSON arrives as a JSON string holding its text.
  EXPECT_EQ(reply.body, Json("<html>receipt</html>"));
  const ReceivedRequest& r = other.received().at(0);
  for (const char* name : {"Authorization", "X-Timestamp", "X-Request-Signature", "X-Is-Multipart"})
    EXPECT_FALSE(r.hasHeader(name)) << name;
  EXPECT_TRUE(r.hasHeader("X-Correlation-ID"));
  // A 401 from another host starts no refresh and keeps the session.
  EXPECT_EQ(refused.status(), 401);
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_EQ(storage->values.value(session_keys::accessToken), QStringLiteral("acc-1"));
}

TEST_F(ApiClientTest, BaseAddressNormalisation) {
  // Outer spaces and trailing slashes are dropped, and "/api/" is added unless the address already
  // ends in it. Just the ending counts: "/api/v2" gets another "/api/", while "/api/api" keeps
  // both parts and gains none.
  const std::pair<const char*, const char*> cases[] = {
      {"https://h.example", "https://h.example/api/"},
      {"https://h.example/", "https://h.example/api/"},
      {"https://h.example/api", "https://h.example/api/"},
      {"https://h.example/api/", "https://h.example/api/"},
      {"  https://h.example/api///  ", "https://h.example/api/"},
      {"https://h.example/api/v2", "https://h.example/api/v2/api/"},
      {"https://h.example/api/api", "https://h.example/api/api/"},
  };
  for (const auto& [setting, base] : cases)
    EXPECT_EQ(normalizeApiBase(QString::fromLatin1(setting)), QString::fromLatin1(base)) << setting;

  auto c = config();
  c.serverAddress = server.baseUrl() + QStringLiteral("/api//");
  client = makeClient(c);
  server.on("GET", "/api/sync/pull/", Reply::success(nullptr));
  // The leading slash of the path and the doubled one of the setting must not leave an empty
  // segment, so the server sees /api/sync/pull/.
  test::await(client->get(QStringLiteral("/sync/pull/")));
  EXPECT_EQ(server.received().at(0).path, QStringLiteral("/api/sync/pull/"));
}

TEST_F(ApiClientTest, QueryParametersAreEncodedInFull) {
  server.on("GET", "/api/search/", Reply::success(nullptr));
  // The first value holds characters with a meaning of their own in a query: a bare "&" would
  // start a new parameter, "#" would end the query, and "+" is often read as a space.
  test::await(
      client->get(QStringLiteral("search/"), {{QStringLiteral("q"), QStringLiteral("a+b&c=d #é")},
                                              {QStringLiteral("tag"), QStringLiteral("x")},
                                              {QStringLiteral("tag"), QStringLiteral("y")}}));
  const ReceivedRequest& r = server.received().at(0);
  EXPECT_EQ(r.queryItem(QStringLiteral("q")), QStringLiteral("a+b&c=d #é"));
  // A repeated name is kept with its values in order, so the parameters act as a list and not as a
  // map.
  EXPECT_EQ(QUrlQuery(QString::fromLatin1(r.query)).allQueryItemValues(QStringLiteral("tag")),
            (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

TEST_F(ApiClientTest, NonSuccessStatusesFailWithStatusBodyAndKind) {
  server.on("GET", "/api/a/", Reply::error(404, QStringLiteral("No such patient")));
  // A gateway in front of the server may answer in HTML, so an error body cannot be taken for an
  // object.
  server.on("GET", "/api/b/", Reply::text(502, "<!DOCTYPE html><p>bad gateway</p>", "text/html"));

  const ApiClientError a = failureOf(client->get(QStringLiteral("a/")));
  const ApiClientError b = failureOf(client->get(QStringLiteral("b/")));

  EXPECT_EQ(a.kind(), ClientFailureKind::badResponse);
  EXPECT_EQ(a.status(), 404);
  EXPECT_EQ(a.body()["message"], "No such patient");
  // The message of the server's JSON error is passed on to the user.
  EXPECT_EQ(classifyClientError(a, false),
            AppError(ErrorType::notFound, QStringLiteral("No such patient")));
  EXPECT_EQ(b.status(), 502);
  EXPECT_TRUE(b.body().is_string());
  // The HTML page is not shown; a general text for the status takes its place.
  EXPECT_EQ(
      classifyClientError(b, false).message(),
      QStringLiteral("Temporary cloud server error. Our engineering team has been notified."));
}

TEST_F(ApiClientTest, DeeplyNestedReplyIsMalformedNotACrash) {
  // 100,000 levels, closed properly, so the nesting alone is at fault and not the grammar.
  const QByteArray deep = QByteArray(100'000, '[') + QByteArray(100'000, ']');
  server.on("GET", "/api/list/",
            Reply::text(200, R"({"status":"success","data":)" + deep + "}", "application/json"));
  server.on("GET", "/api/refused/",
            Reply::text(400, R"({"message":)" + deep + "}", "application/json"));

  const ApiReply reply = test::await(client->get(QStringLiteral("list/")));
  // The status is 200, so the request itself succeeds and the body stays plain text. The failure
  // comes one step later, when the envelope is read.
  EXPECT_TRUE(reply.body.is_string());
  // Keeps the exception beyond the catch block, because classifyNetError takes an exception
  // pointer.
  std::exception_ptr failure;
  try {
    parseApiEnvelope(reply.body, dataAsList);
  } catch (...) {
    failure = std::current_exception();
  }
  EXPECT_EQ(classifyNetError(failure, false).type(), ErrorType::validation);

  const ApiClientError refused = failureOf(client->get(QStringLiteral("refused/")));
  EXPECT_EQ(refused.status(), 400);
  EXPECT_TRUE(refused.body().is_string());
  // The body cannot be read here either, yet the 400 is still classed as a validation error.
  EXPECT_EQ(classifyClientError(refused, false).type(), ErrorType::validation);
}

TEST_F(ApiClientTest, AppVersionFallsBackToTheCompiledVersionBeforeStartUp) {
  // Clears the process-wide version, so the test sees the state before start-up whatever ran
  // earlier.
  hc::testing::resetAppVersion();
  auto c = config();
  // As with the clock offset, leaving the function out makes the client use the process-wide
  // value.
  c.appVersion = nullptr;
  client = makeClient(c);
  server.on("GET", "/api/ping/", Reply::success(nullptr));
  test::await(client->get(QStringLiteral("ping/")));
  const PackageInfo info = compiledPackageInfo();
  EXPECT_EQ(server.received().at(0).header("X-App-Version"),
            (info.version + u'+' + info.buildNumber).toUtf8());
}

// The client reads its headers from storage before it sends. When that read fails, the request
// fails too instead of going out without its identification, and the caller gets an ApiClientError
// like any other.
TEST_F(ApiClientTest, FailingSecureStorageFailsTheRequestWithoutSendingIt) {
  storage->unavailable = true;
  server.on("GET", "/api/ping/", Reply::success(nullptr));
  const ApiClientError e = failureOf(client->get(QStringLiteral("ping/")));
  EXPECT_EQ(e.kind(), ClientFailureKind::unknown);
  EXPECT_TRUE(server.received().isEmpty());
}

}  // namespace
}  // namespace hc
