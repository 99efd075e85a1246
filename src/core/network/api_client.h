#pragma once
// The server client: every request of the application to the central server.
//
// One shared instance (createApiClient) for the application; the background
// task builds its own. Paths are relative to the API base ("sync/push/"). A
// request passes the interceptor's request side (headers and signature), is
// logged, is sent with the connect, send and receive time-outs, and a failure
// passes the interceptor's error side (redirects, token refresh) before the
// caller sees it.
//
//   ApiReply reply = co_await client.post("token/", Json{{"username", u}, {"password", p}});
//   auto envelope = parseApiEnvelope(reply.body, dataAsList);
//
// Every exchange with the API host is reported to the connectivity watcher
// given in the configuration (createApiClient gives the process-wide one): a
// reply of any status as "the server answers", a request without an answer as
// "it does not". The client also serves as the watcher's probe.
//
// A reply with a status in 200-299 is returned; anything else throws: an
// ApiClientError (kind, status, body) for failures of the exchange, whatever
// else for a failure of the session's storage. classifyNetError turns either
// into an error kind and a message.
//
// The session manager and the clock must outlive every request started on the
// client. The client itself may go with requests in flight: each of them then
// ends with a cancelled ApiClientError (a reply still on the wire is aborted;
// no token refresh starts, and one under way ends without touching the
// session). Main thread only.

#include "core/clock.h"
#include "core/network/api_request.h"
#include "core/uuid.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace hc {

class ApiClientChannel;
class ConnectivityWatcher;
class SessionManager;

struct ApiClientConfig {
  // The server base address setting; normalised by normalizeApiBase.
  QString serverAddress;
  // The request-signing key (its UTF-8 bytes are the HMAC key).
  QString signingKey;
  // Base64 SHA-256 of the pinned certificate's PEM text; empty pins nothing.
  QString pinnedFingerprint;
  Timeouts timeouts{std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(30)};
  // The refresh client's: connect and receive 10 s, no send time-out.
  Timeouts refreshTimeouts{std::chrono::seconds(10), std::chrono::milliseconds(0),
                           std::chrono::seconds(10)};
  // The largest reply body accepted; a larger reply fails the request with
  // replyTooLarge instead of being read into memory. 0 accepts any size.
  qint64 maxReplyBytes = qint64{64} * 1024 * 1024;
  // "<version>+<build number>"; by default the version read at start-up, or
  // the compiled one in a context that did not run the start-up sequence.
  std::function<QString()> appVersion;
  // The server clock offset in ms; by default serverClockOffset().
  std::function<qint64()> clockOffset;
  // Told whether the API host answers, and probed by this client; none by
  // default. Must outlive the client or be deleted before it.
  ConnectivityWatcher* connectivity = nullptr;
  // The probe's connect and receive time-outs.
  std::chrono::milliseconds probeTimeout{std::chrono::seconds(5)};
};

class ApiClient : public QObject {
  Q_OBJECT
 public:
  ApiClient(ApiClientConfig config, SessionManager& session, Clock& clock = appClock(),
            UuidGenerator uuids = defaultUuidGenerator(), QObject* parent = nullptr);
  ~ApiClient() override;

  // The normalised API base, ending in "/api/".
  const QUrl& baseUrl() const { return baseUrl_; }

  QCoro::Task<ApiReply> get(QString path, QueryParams query = {}, RequestOptions options = {});
  // A null `body` sends no body.
  QCoro::Task<ApiReply> post(QString path, Json body = nullptr, RequestOptions options = {});
  QCoro::Task<ApiReply> put(QString path, Json body = nullptr, RequestOptions options = {});
  QCoro::Task<ApiReply> patch(QString path, Json body = nullptr, RequestOptions options = {});
  QCoro::Task<ApiReply> del(QString path, Json body = nullptr, RequestOptions options = {});
  // A multipart form upload ("POST" unless `method` says otherwise).
  QCoro::Task<ApiReply> upload(QString path, MultipartForm form, QByteArray method = "POST",
                               RequestOptions options = {});
  // Any request.
  QCoro::Task<ApiReply> send(ApiRequest request);

  // A light, unsigned GET of the API base: true when the server sent a reply
  // of any status. Never throws.
  QCoro::Task<bool> probeServer();

 private:
  PreparedRequest prepare(ApiRequest request) const;
  static QCoro::Task<ApiReply> sendOn(std::shared_ptr<ApiClientChannel> channel,
                                      PreparedRequest prepared);

  ApiClientConfig config_;
  QUrl baseUrl_;
  QString baseText_;
  Clock& clock_;
  UuidGenerator uuids_;
  // The transports, the interceptor and the connectivity report, shared with
  // the requests in flight so that they outlive the client until each request
  // has ended.
  std::shared_ptr<ApiClientChannel> channel_;
};

// The API base from the server address setting: trimmed, every final "/"
// dropped, then one final "/api" dropped, then "/api/" appended. So
// "https://h", "https://h/", "https://h/api" and "https://h/api///" all give
// "https://h/api/"; "https://h/api/v2" gives "https://h/api/v2/api/".
QString normalizeApiBase(const QString& serverAddress);

// The shared client from the application settings, the session manager of
// this execution context and the application clock.
std::unique_ptr<ApiClient> createApiClient();

}  // namespace hc
