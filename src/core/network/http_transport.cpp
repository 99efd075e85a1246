/*
 * Runs one HTTP exchange as a coroutine and turns its outcome into an ApiReply or an
 * ApiClientError. Signals of the network reply move a shared HttpExchange from connecting through
 * sending to receiving, and each phase has its own timer beside the deadline of the whole
 * exchange. A timer or the size ceiling first records its reason in the exchange and then aborts
 * the reply; perform() reads those reasons once it resumes, before it looks at the reply's own
 * error. The transport keeps weak references to the exchanges, so that close() can cut them off
 * from the clock before it aborts them.
 */
#include "core/network/http_transport.h"

#include "core/background_work.h"
#include "core/errors.h"
#include "core/network/api_client_error.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace hc {

// An exchange without a payload goes from connecting straight to receiving. The phase also decides
// which time-out kind the deadline reports.
enum class HttpPhase { connecting, sending, receiving, done };

// The state of one exchange, shared by the signal handlers and the timers.
struct HttpExchange {
  HttpExchange(Clock& c, Timeouts t, bool payload, QNetworkReply* r)
      : clock(c), timeouts(t), hasPayload(payload), reply(r) {}

  Clock& clock;
  Timeouts timeouts;
  bool hasPayload;
  // Becomes null when the reply is destroyed, so each timer callback tests it before aborting.
  QPointer<QNetworkReply> reply;
  HttpPhase phase = HttpPhase::connecting;
  // Decides how a broken socket is reported at the end: connectionError while false, unknown once
  // true.
  bool connected = false;
  Clock::TimerId timer = 0;
  bool timerArmed = false;
  Clock::TimerId deadline = 0;  // of the whole exchange
  bool deadlineArmed = false;
  // Set before abort() is called. The abort itself ends the reply with OperationCanceledError,
  // which without this value would be reported as cancelled.
  std::optional<ClientFailureKind> timedOut;
  bool tooLarge = false;
  // Set when the transport closes: the clock may be gone, so it is not
  // touched again.
  bool detached = false;

  // May be called repeatedly: the flag is cleared each time, and a detached exchange skips the
  // clock.
  void disarm() {
    if (timerArmed && !detached) clock.cancel(timer);
    timerArmed = false;
  }

  void disarmDeadline() {
    if (deadlineArmed && !detached) clock.cancel(deadline);
    deadlineArmed = false;
  }

  // The flag is set last, because both disarm calls leave the clock alone once it is true.
  void detach() {
    disarm();
    disarmDeadline();
    detached = true;
  }

  // The whole exchange's time-out, armed once at its start: it ends the
  // exchange as the time-out of the phase it is in then.
  void armDeadline(const std::shared_ptr<HttpExchange>& self) {
    // A limit of zero or less means no deadline.
    if (timeouts.whole.count() <= 0 || !reply || detached) return;
    // The callback holds a weak reference, so a pending timer does not keep an ended exchange
    // alive.
    std::weak_ptr<HttpExchange> weak = self;
    deadline = clock.schedule(timeouts.whole, reply, [weak] {
      auto ex = weak.lock();
      if (!ex || ex->phase == HttpPhase::done || !ex->reply) return;
      ex->deadlineArmed = false;
      // With a whole limit of 30 s that runs out during the upload, the failure is sendTimeout,
      // even if the send limit has not passed.
      ex->timedOut = ex->phase == HttpPhase::connecting ? ClientFailureKind::connectionTimeout
                     : ex->phase == HttpPhase::sending  ? ClientFailureKind::sendTimeout
                                                        : ClientFailureKind::receiveTimeout;
      ex->reply->abort();
    });
    deadlineArmed = true;
  }

  // Enters `next` (or restarts it) with a fresh timer for that phase.
  void arm(HttpPhase next, const std::shared_ptr<HttpExchange>& self) {
    // The old phase's timer must go first, or it could still fire and abort the exchange during
    // the new phase.
    disarm();
    // Set before the limit is looked at, so the phase is tracked even when it has no time-out.
    phase = next;
    std::chrono::milliseconds limit{0};
    ClientFailureKind kind = ClientFailureKind::receiveTimeout;
    switch (next) {
      case HttpPhase::connecting:
        limit = timeouts.connect;
        kind = ClientFailureKind::connectionTimeout;
        break;
      case HttpPhase::sending:
        limit = timeouts.send;
        kind = ClientFailureKind::sendTimeout;
        break;
      case HttpPhase::receiving:
        limit = timeouts.receive;
        kind = ClientFailureKind::receiveTimeout;
        break;
      case HttpPhase::done: return;
    }
    // A limit of zero or less leaves this phase without a timer; the deadline may still end it.
    if (limit.count() <= 0 || !reply || detached) return;
    std::weak_ptr<HttpExchange> weak = self;
    timer = clock.schedule(limit, reply, [weak, kind] {
      auto ex = weak.lock();
      if (!ex || ex->phase == HttpPhase::done || !ex->reply) return;
      ex->timerArmed = false;
      ex->timedOut = kind;
      ex->reply->abort();
    });
    timerArmed = true;
  }

  // Several signals can be the first proof of a connection, so only the first call has an effect.
  // Later ones must not restart the phase timer.
  void onConnected(const std::shared_ptr<HttpExchange>& self) {
    if (connected) return;
    connected = true;
    arm(hasPayload ? HttpPhase::sending : HttpPhase::receiving, self);
  }
};

namespace {

// A reply body at least this long is decoded off the main thread.
constexpr qsizetype kLargeReplyBytes = 256 * 1024;

// Qt numbers network-layer errors from 1 and proxy errors from 101. Errors for HTTP statuses lie
// higher, such as ContentNotFoundError (203) for a 404, and those come with a usable reply.
bool isNetworkLayerError(QNetworkReply::NetworkError error) {
  const int code = static_cast<int>(error);
  return code >= 1 && code <= 199;
}

// QNetworkAccessManager also serves schemes such as file and qrc, so the scheme is checked as well
// as the host.
bool isSupportedAddress(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

Json decodeReplyBody(const QByteArray& bytes) {
  if (bytes.isEmpty()) return nullptr;
  // A view into `bytes`, not a copy; it must not outlive them.
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // A body of {"a":1} becomes an object, while one such as <html> does not parse and becomes a
  // JSON string.
  if (auto decoded = tryParseJson(text)) return std::move(*decoded);
  return Json(std::string(text));
}

HttpTransport::HttpTransport(Clock& clock, CertificateCheck check, QObject* parent)
    : QObject(parent), clock_(clock), check_(std::move(check)) {
  manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// The order matters: new requests are refused, then exchanges let go of the clock, and only then
// are replies aborted, since an abort can run handlers and resume callers.
void HttpTransport::close() {
  closed_ = true;
  for (const std::weak_ptr<HttpExchange>& weak : exchanges_) {
    if (auto ex = weak.lock()) ex->detach();
  }
  exchanges_.clear();
  // The manager parents its replies.
  QList<QPointer<QNetworkReply>> inFlight;
  // The replies are collected as guarded pointers first, because aborting one may lead to others
  // being destroyed while the loop runs.
  for (QNetworkReply* reply :
       manager_.findChildren<QNetworkReply*>(QString(), Qt::FindDirectChildrenOnly)) {
    inFlight.append(reply);
  }
  for (const QPointer<QNetworkReply>& reply : inFlight) {
    if (reply && reply->isRunning()) reply->abort();
  }
}

// `request` is taken by value and so lives in the coroutine's frame, where it is still needed for
// the errors thrown after a suspension.
QCoro::Task<ApiReply> HttpTransport::perform(PreparedRequest request) {
  if (closed_) throw ApiClientError(ClientFailureKind::cancelled, request.method, request.path);
  if (!isSupportedAddress(request.url)) {
    throw ApiClientError(
        ClientFailureKind::connectionError, request.method, request.path, 0, nullptr, {},
        std::make_exception_ptr(StateError("No usable server address: \"" +
                                           request.url.toString().toStdString() + "\"")));
  }

  QNetworkRequest qrequest(request.url);
  qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::ManualRedirectPolicy);
  qrequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  for (const auto& [name, value] : request.headers) qrequest.setRawHeader(name, value);

  // `hasBody` chooses the call, but the payload's size chooses the phases: an empty body is passed
  // along and still skips the sending phase.
  QNetworkReply* raw = request.hasBody
                           ? manager_.sendCustomRequest(qrequest, request.method, request.payload)
                           : manager_.sendCustomRequest(qrequest, request.method);
  // Releases the reply on every way out, thrown errors included. It uses deleteLater because the
  // coroutine may be resumed from within one of the reply's own signals.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
      raw, [](QNetworkReply* r) { r->deleteLater(); });

  auto ex =
      std::make_shared<HttpExchange>(clock_, request.timeouts, !request.payload.isEmpty(), raw);
  // Pruning at each new request keeps the list from growing with ended exchanges.
  std::erase_if(exchanges_, [](const std::weak_ptr<HttpExchange>& w) { return w.expired(); });
  exchanges_.push_back(ex);
  ex->arm(HttpPhase::connecting, ex);
  ex->armDeadline(ex);

  // The handlers below share ownership of the exchange, and their connections end with the reply.
  // `encrypted` reports a finished TLS handshake, so it is used as a sign of connection.
  QObject::connect(raw, &QNetworkReply::encrypted, raw, [ex] { ex->onConnected(ex); });
  QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [ex](qint64 sent, qint64 total) {
    if (sent <= 0) return;
    ex->onConnected(ex);
    if (ex->phase != HttpPhase::sending) return;
    // Each progress report restarts the send timer, so the send limit bounds a stall, not the
    // whole upload. With 1000 bytes, a report of 400 restarts sending and one of 1000 starts
    // receiving.
    ex->arm(total > 0 && sent >= total ? HttpPhase::receiving : HttpPhase::sending, ex);
  });
  // Emitted once the request head is written: the connection stands. The body
  // may still be on its way, so only the upload progress ends the sending.
  QObject::connect(raw, &QNetworkReply::requestSent, raw, [ex] { ex->onConnected(ex); });
  // The receive time-out covers the whole reply: it starts once, when the
  // reply begins (or the body has been sent), and parts arriving do not
  // restart it.
  auto receiving = [ex] {
    ex->onConnected(ex);
    if (ex->phase != HttpPhase::receiving) ex->arm(HttpPhase::receiving, ex);
  };
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, receiving);
  QObject::connect(raw, &QNetworkReply::readyRead, raw, receiving);
  if (request.maxReplyBytes > 0) {
    const qint64 ceiling = request.maxReplyBytes;
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [ex, ceiling](qint64 received, qint64 total) {
                       // An unknown total is reported as -1 and passes the test, so then only the
                       // received bytes count. With a ceiling of 1000, an announced total of 5000
                       // aborts at the first report.
                       if (ex->tooLarge || (received <= ceiling && total <= ceiling)) return;
                       ex->tooLarge = true;
                       if (ex->reply) ex->reply->abort();
                     });
  }
  if (check_) {
    const CertificateCheck check = check_;
    QObject::connect(raw, &QNetworkReply::sslErrors, raw,
                     [raw, check](const QList<QSslError>& errors) {
                       const QUrl url = raw->url();
                       const QSslCertificate peer = raw->sslConfiguration().peerCertificate();
                       // The errors are ignored only if the check accepts this certificate for
                       // this host and port (443 when the address names none). Otherwise nothing
                       // is done and the platform fails the handshake.
                       if (!peer.isNull() && check(peer, url.host(), url.port(443)))
                         raw->ignoreSslErrors(errors);
                     });
  }

  co_await raw;
  ex->disarm();
  ex->disarmDeadline();
  // A timer callback that still runs after this point finds `done` and returns without aborting.
  ex->phase = HttpPhase::done;

  const QNetworkReply::NetworkError error = raw->error();
  const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;

  // Tested before the status and the error, since a reply aborted by a timer may already have a
  // status.
  if (ex->timedOut) throw ApiClientError(*ex->timedOut, request.method, request.path);
  if (ex->tooLarge) {
    throw ApiClientError(ClientFailureKind::replyTooLarge, request.method, request.path, 0, nullptr,
                         {},
                         std::make_exception_ptr(FormatError("The reply is larger than " +
                                                             std::to_string(request.maxReplyBytes) +
                                                             " bytes; it was not read")));
  }

  // A 404 has an error code above 199 and gets in here with its body. A connection lost halfway
  // through a 200 does not, so a cut-off body is not returned as a reply.
  if (status != 0 && !isNetworkLayerError(error)) {
    HeaderList headers;
    for (const auto& pair : raw->rawHeaderPairs()) headers.emplace_back(pair.first, pair.second);
    // A large body is read on the thread pool: the screen goes on painting.
    QByteArray bytes = raw->readAll();
    const bool large = bytes.size() >= kLargeReplyBytes;
    // Named: GCC 12 destroys a temporary with a non-trivial destructor twice
    // when it is made inside a co_await expression.
    auto decode = [bytes = std::move(bytes)] { return decodeReplyBody(bytes); };
    Json body = co_await offMainThreadIf(large, std::move(decode));
    if (status >= 200 && status < 300)
      co_return ApiReply{status, std::move(body), std::move(headers)};
    throw ApiClientError(ClientFailureKind::badResponse, request.method, request.path, status,
                         std::move(body), std::move(headers));
  }

  const auto socketCause = [&] {
    return std::make_exception_ptr(SocketError(raw->errorString().toStdString()));
  };
  switch (error) {
    // Time-outs and oversized replies were thrown above, so what remains is an abort from
    // elsewhere, such as close().
    case QNetworkReply::OperationCanceledError:
      throw ApiClientError(ClientFailureKind::cancelled, request.method, request.path);
    case QNetworkReply::SslHandshakeFailedError:
      throw ApiClientError(ClientFailureKind::badCertificate, request.method, request.path);
    case QNetworkReply::TimeoutError:
      throw ApiClientError(ClientFailureKind::receiveTimeout, request.method, request.path);
    default: break;
  }
  if (isNetworkLayerError(error)) {
    // Before the connection stood, the server could not be reached; after it,
    // the connection broke.
    if (!ex->connected)
      throw ApiClientError(ClientFailureKind::connectionError, request.method, request.path, 0,
                           nullptr, {}, socketCause());
    throw ApiClientError(ClientFailureKind::unknown, request.method, request.path, 0, nullptr, {},
                         socketCause());
  }
  // Reached without an HTTP status when the error code lies outside 1-199. The cause is a plain
  // runtime_error, not a SocketError.
  throw ApiClientError(
      ClientFailureKind::unknown, request.method, request.path, 0, nullptr, {},
      std::make_exception_ptr(std::runtime_error(raw->errorString().toStdString())));
}

}  // namespace hc
