/*
 * Turns a caller's path, query and body into a complete request and carries it through the
 * interceptor, the transport and, on failure, the interceptor's error side. The verb methods all
 * lead to send, which prepares the request and starts sendOn with a shared reference to the
 * channel. The channel owns what a running request needs, so closing it in the client's destructor
 * ends requests without freeing anything under them. The outcome of the first transport attempt is
 * reported to the connectivity watcher, while probes bypass both the interceptor and that report.
 */
#include "core/network/api_client.h"

#include "core/app_logger.h"
#include "core/app_settings.h"
#include "core/network/api_client_error.h"
#include "core/network/api_interceptor.h"
#include "core/network/certificate_pin.h"
#include "core/network/http_transport.h"
#include "core/network/log_interceptor.h"
#include "core/network/server_clock.h"
#include "core/offline/connectivity_watcher.h"
#include "core/session_manager.h"
#include "core/startup.h"

namespace hc {

class ApiClientChannel {
 public:
  ApiClientChannel(Clock& clock, const CertificateCheck& check, SessionManager& session,
                   UuidGenerator uuids, InterceptorConfig config)
      : transport(clock, check),
        // The refresh client pins the same certificate: a server reached
        // through the pin must also be reachable for the refresh.
        refreshTransport(clock, check),
        interceptor(session, refreshTransport, clock, std::move(uuids), std::move(config)) {}

  // Ends every request in flight with a cancelled failure and every later one
  // at once.
  void close() {
    // The flag and the interceptor come first: a request whose transfer is aborted by the closes
    // below then finds both closed, and its failure cannot start a token refresh.
    closed = true;
    interceptor.close();
    transport.close();
    refreshTransport.close();
  }

  // Tells the connectivity watcher how an exchange with the API host ended
  // (`failure` null: with a 2xx reply).
  void noteExchange(const PreparedRequest& request, const std::exception_ptr& failure);

  HttpTransport transport;
  HttpTransport refreshTransport;
  // Holds a reference to refreshTransport, so it must stay declared after it: members are built in
  // this order and destroyed in reverse.
  ApiInterceptor interceptor;
  bool closed = false;
  // Told whether the API host answers; none in most tests.
  QPointer<ConnectivityWatcher> connectivity;
  // Filled in by the ApiClient constructor; noteExchange compares request addresses with it.
  QUrl baseUrl;
};

namespace {

// Scheme, host and port: an address of another host is not the server's.
bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
             b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isAbsoluteAddress(const QString& path) {
  return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QByteArray encodeQuery(const QueryParams& query) {
  QByteArray out;
  for (const auto& [name, value] : query) {
    if (!out.isEmpty()) out += '&';
    // Encoding name and value separately turns any '&' or '=' inside them into escapes, leaving
    // the bare ones as separators only.
    out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
  }
  return out;
}

}  // namespace

void ApiClientChannel::noteExchange(const PreparedRequest& request,
                                    const std::exception_ptr& failure) {
  // The QPointer turns null when the watcher is deleted, so a request that ends later simply
  // reports nothing.
  if (!connectivity || !sameOrigin(request.url, baseUrl)) return;
  if (!failure) {
    connectivity->reportServerAnswered();
    return;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const ApiClientError& e) {
    // A reply with an error status still proves that the host answers. A failure with neither a
    // status nor a silent server, such as a cancelled request or a rejected certificate without a
    // reply, reports nothing either way.
    if (e.hasReply()) {
      connectivity->reportServerAnswered();
    } else if (e.isUnanswered()) {
      connectivity->reportServerSilent();
    }
  } catch (...) {
    // Not an exchange failure: nothing learnt about the server.
  }
}

QString normalizeApiBase(const QString& serverAddress) {
  QString base = serverAddress.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  if (base.endsWith(QLatin1String("/api"))) base.chop(4);
  return base + QStringLiteral("/api/");
}

ApiClient::ApiClient(ApiClientConfig config, SessionManager& session, Clock& clock,
                     UuidGenerator uuids, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      baseText_(normalizeApiBase(config_.serverAddress)),
      clock_(clock),
      uuids_(std::move(uuids)) {
  // Assigned here and not in the initializer list because baseUrl_ is declared before baseText_
  // and would be initialized first. baseText_ in turn relies on config_ being declared ahead of
  // it.
  baseUrl_ = QUrl(baseText_, QUrl::TolerantMode);
  // These defaults must be in place before the interceptor's configuration is built from them
  // below. They stay functions because the interceptor calls them for each request, so a later
  // change of version or offset is picked up.
  if (!config_.appVersion) config_.appVersion = &currentAppVersionText;
  if (!config_.clockOffset) config_.clockOffset = &serverClockOffset;
  if (config_.serverAddress.trimmed().isEmpty())
    logWarning(QStringLiteral("No server address is configured; requests cannot reach a server."));
  if (config_.signingKey.isEmpty())
    logWarning(QStringLiteral(
        "The request-signing key is not configured; the server will refuse signed requests."));

  const QString pinned = config_.pinnedFingerprint;
  CertificateCheck check;
  if (!pinned.trimmed().isEmpty()) {
    // The fingerprint is captured by value since the channel, and with it the transports, can
    // outlive this client. With a blank setting, check stays empty.
    check = [pinned](const QSslCertificate& certificate, const QString& host, int port) {
      return checkPinnedCertificate(certificate, host, port, pinned);
    };
  }
  channel_ = std::make_shared<ApiClientChannel>(
      clock_, check, session, uuids_,
      InterceptorConfig{baseUrl_, config_.signingKey.toUtf8(), config_.refreshTimeouts,
                        config_.maxReplyBytes, config_.appVersion, config_.clockOffset});
  channel_->baseUrl = baseUrl_;
  channel_->connectivity = config_.connectivity;
  if (channel_->connectivity) {
    channel_->connectivity->setServerProbe(
        this, [this]() -> QCoro::Task<bool> { return probeServer(); }, clock_);
  }
}

ApiClient::~ApiClient() {
  channel_->close();
}

QCoro::Task<bool> ApiClient::probeServer() {
  PreparedRequest probe;
  probe.method = "GET";
  probe.path = baseText_;
  probe.url = baseUrl_;
  probe.headers = {{"Accept", "application/json"}};
  probe.timeouts =
      Timeouts{config_.probeTimeout, std::chrono::milliseconds(0), config_.probeTimeout};
  probe.maxReplyBytes = config_.maxReplyBytes;
  // The local reference keeps the transport alive if the client is destroyed during the wait; no
  // member of the client is touched after the co_await.
  const std::shared_ptr<ApiClientChannel> channel = channel_;
  try {
    co_await channel->transport.perform(probe);
    co_return true;
  } catch (const ApiClientError& e) {
    co_return e.hasReply();
  } catch (...) {
    co_return false;
  }
}

PreparedRequest ApiClient::prepare(ApiRequest request) const {
  PreparedRequest out;
  out.method = request.method.toUpper();
  // Kept as the caller wrote it, for logs and errors; only out.url gets the resolved address.
  out.path = request.path;

  QString address = request.path;
  // Leading slashes are dropped because baseText_ already ends in one: "/sync/push/" and
  // "sync/push/" reach the same address. An absolute address is used unchanged, even for another
  // host.
  if (!isAbsoluteAddress(address)) {
    while (address.startsWith(u'/')) address.remove(0, 1);
    address = baseText_ + address;
  }
  out.url = QUrl(address, QUrl::TolerantMode);
  if (!request.query.empty()) {
    // A query already written in the path is kept, and the parameters are appended to it.
    QByteArray query = out.url.query(QUrl::FullyEncoded).toUtf8();
    if (!query.isEmpty()) query += '&';
    query += encodeQuery(request.query);
    out.url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  }

  out.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  for (const auto& [name, value] : request.options.headers) setHeader(out.headers, name, value);

  if (const auto* json = std::get_if<Json>(&request.body); json && !json->is_null()) {
    out.hasBody = true;
    out.payload =
        QByteArray::fromStdString(json->is_object() ? dumpCompact(*json) : textForm(*json));
  } else if (const auto* form = std::get_if<MultipartForm>(&request.body)) {
    const QByteArray boundary = "hc-form-" + uuids_().remove(u'-').toLatin1();
    out.hasBody = true;
    out.multipart = true;
    out.payload = form->encode(boundary);
    // Set after the caller's headers, because the receiver can split the payload only with the
    // boundary used to encode it.
    setHeader(out.headers, "Content-Type", "multipart/form-data; boundary=" + boundary);
  }

  out.withoutSession = request.options.withoutSession;
  out.timeouts = config_.timeouts;
  // A request can override the send and receive time-outs; the connect time-out comes from the
  // configuration.
  if (request.options.sendTimeout) out.timeouts.send = *request.options.sendTimeout;
  if (request.options.receiveTimeout) out.timeouts.receive = *request.options.receiveTimeout;
  out.maxReplyBytes = config_.maxReplyBytes;
  return out;
}

QCoro::Task<ApiReply> ApiClient::get(QString path, QueryParams query, RequestOptions options) {
  return send(ApiRequest{"GET", std::move(path), std::move(query), {}, std::move(options)});
}

QCoro::Task<ApiReply> ApiClient::post(QString path, Json body, RequestOptions options) {
  return send(ApiRequest{"POST", std::move(path), {}, std::move(body), std::move(options)});
}

QCoro::Task<ApiReply> ApiClient::put(QString path, Json body, RequestOptions options) {
  return send(ApiRequest{"PUT", std::move(path), {}, std::move(body), std::move(options)});
}

QCoro::Task<ApiReply> ApiClient::patch(QString path, Json body, RequestOptions options) {
  return send(ApiRequest{"PATCH", std::move(path), {}, std::move(body), std::move(options)});
}

QCoro::Task<ApiReply> ApiClient::del(QString path, Json body, RequestOptions options) {
  return send(ApiRequest{"DELETE", std::move(path), {}, std::move(body), std::move(options)});
}

QCoro::Task<ApiReply> ApiClient::upload(QString path, MultipartForm form, QByteArray method,
                                        RequestOptions options) {
  return send(
      ApiRequest{std::move(method), std::move(path), {}, std::move(form), std::move(options)});
}

QCoro::Task<ApiReply> ApiClient::send(ApiRequest request) {
  // This is no coroutine: prepare finishes before send returns, while the client is still there,
  // and the task keeps only the channel and the prepared request.
  return sendOn(channel_, prepare(std::move(request)));
}

// Touches nothing of the client: the channel it holds outlives the client.
QCoro::Task<ApiReply> ApiClient::sendOn(std::shared_ptr<ApiClientChannel> channel,
                                        PreparedRequest prepared) {
  const auto cancelled = [&prepared] {
    return std::make_exception_ptr(
        ApiClientError(ClientFailureKind::cancelled, prepared.method, prepared.path));
  };
  std::exception_ptr failure;
  try {
    // onRequest works on its own copy, so if it throws, prepared still names the method and path
    // for the error built below.
    prepared = co_await channel->interceptor.onRequest(prepared);
  } catch (...) {
    // The headers could not be computed (the secure store failed).
    failure = std::make_exception_ptr(ApiClientError(ClientFailureKind::unknown, prepared.method,
                                                     prepared.path, 0, nullptr, {},
                                                     std::current_exception()));
  }
  // The client may have been destroyed while the headers were being computed; nothing may be sent
  // then.
  if (channel->closed) failure = cancelled();
  if (!failure) {
    logApiRequest(prepared);
    try {
      ApiReply reply = co_await channel->transport.perform(prepared);
      channel->noteExchange(prepared, nullptr);
      logApiReply(prepared, reply);
      co_return reply;
    } catch (...) {
      failure = std::current_exception();
    }
    // Reported before onError, which may replace the failure, for example a redirect by a made-up
    // status 400. The watcher thus judges what the transport met.
    channel->noteExchange(prepared, failure);
  }

  ErrorOutcome outcome{std::nullopt, failure};
  if (!channel->closed) {
    try {
      outcome = co_await channel->interceptor.onError(prepared, failure);
    } catch (...) {
      outcome = ErrorOutcome{std::nullopt, std::current_exception()};
    }
  }
  // A reply here comes from the resend after a token refresh.
  if (outcome.reply) co_return std::move(*outcome.reply);
  // The channel may also have closed during onError, so the flag is read again.
  if (channel->closed) outcome.failure = cancelled();
  logApiFailure(prepared, outcome.failure);
  std::rethrow_exception(outcome.failure);
}

std::unique_ptr<ApiClient> createApiClient() {
  // The settings are copied into the configuration once; a client already built does not follow
  // later changes.
  const AppSettings& settings = appSettings();
  ApiClientConfig config;
  config.serverAddress = settings.serverBaseUrl;
  config.signingKey = settings.requestSigningKey;
  config.pinnedFingerprint = settings.pinnedCertificateSha256;
  config.maxReplyBytes = settings.replyLimitBytes();
  config.connectivity = &ConnectivityWatcher::instance();
  return std::make_unique<ApiClient>(std::move(config), SessionManager::instance());
}

}  // namespace hc
