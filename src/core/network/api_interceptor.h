#pragma once
// The request and error sides of the server client.
//
// onRequest adds the identification headers (correlation id, app version,
// device id, and the session's bearer token and tenant unless the request is
// sent without the session) and signs every request other than GET:
// "X-Request-Signature" is the lower-case hex HMAC-SHA256, under the signing
// key, of "<X-Timestamp>.<body text>" (the body text is exactly the bytes
// sent; empty for no body and for multipart forms). Requests to any host other
// than the API's get neither the bearer token nor the signature.
//
// onError turns redirects into a 400 failure with the redirect message, and
// answers a 401 of a request sent with the session by refreshing the tokens
// through its own refresh transport and resending the request there; a 401 to
// a request that carried an offline sign-in's token (which the server never
// knows) is passed on as it is and leaves the session alone. The
// session is cleared when there is no refresh token, the refresh fails, or the
// resent request is refused with 401 again; any other failure of the resent
// request reaches the caller as it is and the new tokens stay.
//
// Each side handles one event at a time in arrival order: a second request's
// headers are computed only once the first request has been passed on, and a
// second failure (a second 401 with its own refresh) waits until the first has
// been handled.

#include "core/clock.h"
#include "core/network/api_request.h"
#include "core/network/serial_queue.h"
#include "core/uuid.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace hc {

class HttpTransport;
class SessionManager;

struct InterceptorConfig {
  QUrl apiBase;                         // the normalised API base ("https://host/api/")
  QByteArray signingKey;                // UTF-8 bytes of the request-signing key
  Timeouts refreshTimeouts;             // of the refresh request
  qint64 maxReplyBytes = 0;             // of the refresh reply; 0: any size
  std::function<QString()> appVersion;  // "<version>+<build number>"
  std::function<qint64()> clockOffset;  // the server clock offset, ms
};

// What the error side hands on: the reply that resolves the request after a
// refresh, or the failure to pass to the caller.
struct ErrorOutcome {
  std::optional<ApiReply> reply;
  std::exception_ptr failure;
};

class ApiInterceptor {
 public:
  // `session` and `refreshTransport` must outlive the interceptor.
  ApiInterceptor(SessionManager& session, HttpTransport& refreshTransport, Clock& clock,
                 UuidGenerator uuids, InterceptorConfig config);

  QCoro::Task<PreparedRequest> onRequest(PreparedRequest request);
  QCoro::Task<ErrorOutcome> onError(PreparedRequest request, std::exception_ptr failure);

  // True when `url` is on the API's scheme, host and port.
  bool isApiHost(const QUrl& url) const;

  // The client is going: failures still waiting, or arriving, are passed on
  // as they are, and a refresh under way ends without touching the session.
  void close() { closed_ = true; }

 private:
  QCoro::Task<ErrorOutcome> refreshAndResend(PreparedRequest request, std::exception_ptr failure);
  QCoro::Task<> refreshTokens(QString refreshToken);

  SessionManager& session_;
  HttpTransport& refreshTransport_;
  Clock& clock_;
  UuidGenerator uuids_;
  InterceptorConfig config_;
  SerialQueue requests_;
  SerialQueue errors_;
  bool closed_ = false;
};

// Lower-case hex HMAC-SHA256 of `text` under `key`.
QByteArray requestSignature(const QByteArray& key, const QByteArray& text);

}  // namespace hc
