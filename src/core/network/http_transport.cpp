#include "core/network/http_transport.h"

#include "core/errors.h"
#include "core/network/api_client_error.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace hc {

namespace {

enum class Phase { connecting, sending, receiving, done };

// The state of one exchange, shared by the signal handlers and the timers.
struct Exchange {
  Exchange(Clock& c, Timeouts t, bool payload, QNetworkReply* r)
      : clock(c), timeouts(t), hasPayload(payload), reply(r) {}

  Clock& clock;
  Timeouts timeouts;
  bool hasPayload;
  QPointer<QNetworkReply> reply;
  Phase phase = Phase::connecting;
  bool connected = false;
  Clock::TimerId timer = 0;
  bool timerArmed = false;
  std::optional<ClientFailureKind> timedOut;
  bool tooLarge = false;

  void disarm() {
    if (timerArmed) clock.cancel(timer);
    timerArmed = false;
  }

  // Enters `next` (or restarts it) with a fresh timer for that phase.
  void arm(Phase next, const std::shared_ptr<Exchange>& self) {
    disarm();
    phase = next;
    std::chrono::milliseconds limit{0};
    ClientFailureKind kind = ClientFailureKind::receiveTimeout;
    switch (next) {
      case Phase::connecting:
        limit = timeouts.connect;
        kind = ClientFailureKind::connectionTimeout;
        break;
      case Phase::sending:
        limit = timeouts.send;
        kind = ClientFailureKind::sendTimeout;
        break;
      case Phase::receiving:
        limit = timeouts.receive;
        kind = ClientFailureKind::receiveTimeout;
        break;
      case Phase::done: return;
    }
    if (limit.count() <= 0 || !reply) return;
    std::weak_ptr<Exchange> weak = self;
    timer = clock.schedule(limit, reply, [weak, kind] {
      auto ex = weak.lock();
      if (!ex || ex->phase == Phase::done || !ex->reply) return;
      ex->timerArmed = false;
      ex->timedOut = kind;
      ex->reply->abort();
    });
    timerArmed = true;
  }

  void onConnected(const std::shared_ptr<Exchange>& self) {
    if (connected) return;
    connected = true;
    arm(hasPayload ? Phase::sending : Phase::receiving, self);
  }
};

bool isNetworkLayerError(QNetworkReply::NetworkError error) {
  const int code = static_cast<int>(error);
  return code >= 1 && code <= 199;
}

bool isSupportedAddress(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

Json decodeReplyBody(const QByteArray& bytes) {
  if (bytes.isEmpty()) return nullptr;
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (auto decoded = tryParseJson(text)) return std::move(*decoded);
  return Json(std::string(text));
}

HttpTransport::HttpTransport(Clock& clock, CertificateCheck check, QObject* parent)
    : QObject(parent), clock_(clock), check_(std::move(check)) {
  manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void HttpTransport::close() {
  closed_ = true;
  // The manager parents its replies.
  QList<QPointer<QNetworkReply>> inFlight;
  for (QNetworkReply* reply :
       manager_.findChildren<QNetworkReply*>(QString(), Qt::FindDirectChildrenOnly)) {
    inFlight.append(reply);
  }
  for (const QPointer<QNetworkReply>& reply : inFlight) {
    if (reply && reply->isRunning()) reply->abort();
  }
}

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

  QNetworkReply* raw = request.hasBody
                           ? manager_.sendCustomRequest(qrequest, request.method, request.payload)
                           : manager_.sendCustomRequest(qrequest, request.method);
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
      raw, [](QNetworkReply* r) { r->deleteLater(); });

  auto ex = std::make_shared<Exchange>(clock_, request.timeouts, !request.payload.isEmpty(), raw);
  ex->arm(Phase::connecting, ex);

  QObject::connect(raw, &QNetworkReply::encrypted, raw, [ex] { ex->onConnected(ex); });
  QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [ex](qint64 sent, qint64 total) {
    if (sent <= 0) return;
    ex->onConnected(ex);
    if (ex->phase != Phase::sending) return;
    ex->arm(total > 0 && sent >= total ? Phase::receiving : Phase::sending, ex);
  });
  // Emitted once the request head is written: the connection stands. The body
  // may still be on its way, so only the upload progress ends the sending.
  QObject::connect(raw, &QNetworkReply::requestSent, raw, [ex] { ex->onConnected(ex); });
  // The receive time-out covers the whole reply: it starts once, when the
  // reply begins (or the body has been sent), and parts arriving do not
  // restart it.
  auto receiving = [ex] {
    ex->onConnected(ex);
    if (ex->phase != Phase::receiving) ex->arm(Phase::receiving, ex);
  };
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, receiving);
  QObject::connect(raw, &QNetworkReply::readyRead, raw, receiving);
  if (request.maxReplyBytes > 0) {
    const qint64 ceiling = request.maxReplyBytes;
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [ex, ceiling](qint64 received, qint64 total) {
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
                       if (!peer.isNull() && check(peer, url.host(), url.port(443)))
                         raw->ignoreSslErrors(errors);
                     });
  }

  co_await raw;
  ex->disarm();
  ex->phase = Phase::done;

  const QNetworkReply::NetworkError error = raw->error();
  const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;

  if (ex->timedOut) throw ApiClientError(*ex->timedOut, request.method, request.path);
  if (ex->tooLarge) {
    throw ApiClientError(ClientFailureKind::replyTooLarge, request.method, request.path, 0, nullptr,
                         {},
                         std::make_exception_ptr(FormatError("The reply is larger than " +
                                                             std::to_string(request.maxReplyBytes) +
                                                             " bytes; it was not read")));
  }

  if (status != 0 && !isNetworkLayerError(error)) {
    HeaderList headers;
    for (const auto& pair : raw->rawHeaderPairs()) headers.emplace_back(pair.first, pair.second);
    Json body = decodeReplyBody(raw->readAll());
    if (status >= 200 && status < 300)
      co_return ApiReply{status, std::move(body), std::move(headers)};
    throw ApiClientError(ClientFailureKind::badResponse, request.method, request.path, status,
                         std::move(body), std::move(headers));
  }

  const auto socketCause = [&] {
    return std::make_exception_ptr(SocketError(raw->errorString().toStdString()));
  };
  switch (error) {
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
  throw ApiClientError(
      ClientFailureKind::unknown, request.method, request.path, 0, nullptr, {},
      std::make_exception_ptr(std::runtime_error(raw->errorString().toStdString())));
}

}  // namespace hc
