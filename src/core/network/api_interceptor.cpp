#include "core/network/api_interceptor.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client_error.h"
#include "core/network/error_kinds.h"
#include "core/network/http_transport.h"
#include "core/session_manager.h"

#include <QMessageAuthenticationCode>

namespace hc {

namespace {

const QByteArray kRefreshPath = "token/refresh/";

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 307 || status == 308;
}

const ApiClientError* asClientError(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiClientError& e) {
    return &e;  // the exception object lives as long as `failure`
  } catch (...) {
    return nullptr;
  }
}

ErrorOutcome passOn(std::exception_ptr failure) {
  return {std::nullopt, std::move(failure)};
}

// Whether `request` went with an offline sign-in's token, which the server
// never knows and no refresh can renew.
bool carriesOfflineToken(const PreparedRequest& request) {
  const std::optional<QByteArray> authorization = findHeader(request.headers, "Authorization");
  return authorization && authorization->startsWith(QByteArray("Bearer ") + kOfflineTokenPrefix);
}

// The bearer token `request` went with; empty when it went without one.
QByteArray sentToken(const PreparedRequest& request) {
  const std::optional<QByteArray> authorization = findHeader(request.headers, "Authorization");
  const QByteArray prefix = "Bearer ";
  if (!authorization || !authorization->startsWith(prefix)) return {};
  return authorization->mid(prefix.size());
}

}  // namespace

QByteArray requestSignature(const QByteArray& key, const QByteArray& text) {
  return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

ApiInterceptor::ApiInterceptor(SessionManager& session, HttpTransport& refreshTransport,
                               Clock& clock, UuidGenerator uuids, InterceptorConfig config)
    : session_(session),
      refreshTransport_(refreshTransport),
      clock_(clock),
      uuids_(std::move(uuids)),
      config_(std::move(config)) {}

bool ApiInterceptor::isApiHost(const QUrl& url) const {
  const QUrl& base = config_.apiBase;
  return url.scheme() == base.scheme() &&
         url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && url.port(-1) == base.port(-1);
}

QCoro::Task<PreparedRequest> ApiInterceptor::onRequest(PreparedRequest request) {
  auto turn = co_await requests_.acquire();

  const std::optional<QString> token = co_await session_.readAccessToken();
  // The tenant of the signed-in user only: never a copy left by an earlier session.
  std::optional<QString> tenant;
  if (!request.withoutSession) tenant = co_await session_.readTenantId();
  std::optional<QString> deviceId = co_await session_.readDeviceId();
  if (!deviceId || deviceId->isEmpty()) {
    deviceId = uuids_();
    co_await session_.setDeviceId(*deviceId);
  }
  const QString correlationId = uuids_();
  const qint64 offset = config_.clockOffset ? config_.clockOffset() : 0;
  const QByteArray timestamp = QByteArray::number(clock_.nowMs() + offset);

  const bool apiHost = isApiHost(request.url);
  setHeader(request.headers, "X-Correlation-ID", correlationId.toUtf8());
  setHeader(request.headers, "X-App-Version",
            (config_.appVersion ? config_.appVersion() : QString()).toUtf8());
  setHeader(request.headers, "X-Device-ID", deviceId->toUtf8());
  if (apiHost && !request.withoutSession && token && !token->isEmpty())
    setHeader(request.headers, "Authorization", "Bearer " + token->toUtf8());
  if (tenant && !tenant->isEmpty()) setHeader(request.headers, "X-Tenant-ID", tenant->toUtf8());

  if (request.method != "GET") {
    if (request.hasBody && !request.multipart)
      setHeader(request.headers, "Content-Type", "application/json");
    if (apiHost) {
      const QByteArray bodyText = request.multipart ? QByteArray() : request.payload;
      setHeader(request.headers, "X-Timestamp", timestamp);
      setHeader(request.headers, "X-Request-Signature",
                requestSignature(config_.signingKey, timestamp + '.' + bodyText));
      setHeader(request.headers, "X-Is-Multipart", request.multipart ? "true" : "false");
    }
  }
  co_return request;
}

QCoro::Task<ErrorOutcome> ApiInterceptor::onError(PreparedRequest request,
                                                  std::exception_ptr failure) {
  auto turn = co_await errors_.acquire();

  const ApiClientError* error = asClientError(failure);
  if (!error || closed_) co_return passOn(failure);
  switch (error->kind()) {
    case ClientFailureKind::connectionTimeout:
    case ClientFailureKind::receiveTimeout:
    case ClientFailureKind::connectionError: co_return passOn(failure);
    default: break;
  }
  const int status = error->status();
  if (isRedirect(status)) {
    logWarning(QStringLiteral("API Redirection intercepted on: %1").arg(request.path));
    Json body = Json::object();
    body["status"] = "error";
    body["message"] = toStd(netErrorMessage(failure, true));
    co_return passOn(std::make_exception_ptr(ApiClientError(
        ClientFailureKind::badResponse, request.method, request.path, 400, std::move(body))));
  }
  // A 401 from another host is not ours to answer: it never gets our tokens.
  // Neither is one to a request sent without the session.
  if (status == 401 && !request.withoutSession &&
      !request.url.path().contains(QLatin1String(kRefreshPath)) && isApiHost(request.url)) {
    // An offline sign-in's session waits for the next sign-in with the
    // server: the refusal goes to the caller (a read falls back to its cache)
    // and the session stays.
    if (carriesOfflineToken(request)) co_return passOn(failure);
    // A request that went while no one was signed in (a push or pull begun
    // before a sign-out) says nothing of the session held now: its refusal
    // must not end a session made since.
    if (sentToken(request).isEmpty()) co_return passOn(failure);
    co_return co_await refreshAndResend(std::move(request), std::move(failure));
  }
  co_return passOn(failure);
}

QCoro::Task<ErrorOutcome> ApiInterceptor::refreshAndResend(PreparedRequest request,
                                                           std::exception_ptr failure) {
  const std::optional<QString> refreshToken = co_await session_.readRefreshToken();
  if (closed_) co_return passOn(failure);
  if (!refreshToken || refreshToken->isEmpty()) {
    co_await session_.clearSession(SessionManager::SessionEnd::refusedByServer);
    co_return passOn(failure);
  }

  std::exception_ptr refreshFailure;
  QString accessToken;
  try {
    co_await refreshTokens(*refreshToken);
    const std::optional<QString> stored = co_await session_.readAccessToken();
    if (stored) accessToken = *stored;
  } catch (...) {
    refreshFailure = std::current_exception();
  }
  if (closed_) co_return passOn(refreshFailure ? refreshFailure : failure);
  if (refreshFailure) {
    logWarning(QStringLiteral("Token refresh failed"), refreshFailure);
    co_await session_.clearSession(
        SessionManager::SessionEnd::refusedByServer);  // a failure here ends the handling with it
    co_return passOn(failure);
  }

  // The resent request keeps everything but the bearer token (its first
  // timestamp and signature included) and passes through no interceptor.
  setHeader(request.headers, "Authorization", "Bearer " + accessToken.toUtf8());
  std::exception_ptr resendFailure;
  try {
    ApiReply reply = co_await refreshTransport_.perform(request);
    co_return ErrorOutcome{std::move(reply), nullptr};
  } catch (...) {
    resendFailure = std::current_exception();
  }
  const ApiClientError* resendError = asClientError(resendFailure);
  if (resendError && resendError->status() == 401) {
    // The fresh token was refused too: the session is over.
    co_await session_.clearSession(SessionManager::SessionEnd::refusedByServer);
    co_return passOn(failure);
  }
  co_return passOn(resendFailure);
}

QCoro::Task<> ApiInterceptor::refreshTokens(QString refreshToken) {
  PreparedRequest refresh;
  refresh.method = "POST";
  refresh.path = QString::fromLatin1(kRefreshPath);
  refresh.url = config_.apiBase.resolved(QUrl(QString::fromLatin1(kRefreshPath)));
  refresh.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  Json body = Json::object();
  body["refresh"] = toStd(refreshToken);
  refresh.payload = QByteArray::fromStdString(dumpCompact(body));
  refresh.hasBody = true;
  refresh.timeouts = config_.refreshTimeouts;
  refresh.maxReplyBytes = config_.maxReplyBytes;

  const ApiReply reply = co_await refreshTransport_.perform(refresh);
  const Json& data = member(reply.body, "data");
  const Json& access = member(data, "access");
  const Json& renewed = member(data, "refresh");
  const bool renewedPresent = !renewed.is_null();
  if (reply.status != 200 || !data.is_object() || !access.is_string() ||
      (renewedPresent && !renewed.is_string())) {
    throw StateError("Token refresh failed");
  }
  // Plain locals: temporaries inside a co_await expression are not safe with
  // every compiler we build with.
  QString newAccess = fromStd(access.get_ref<const std::string&>());
  QString newRefresh = refreshToken;
  if (renewedPresent) newRefresh = fromStd(renewed.get_ref<const std::string&>());
  co_await session_.saveTokens(std::move(newAccess), std::move(newRefresh));
}

}  // namespace hc
