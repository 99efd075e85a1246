/*
 * Builds the exception that describes a failed request and answers questions about it. The
 * constructor composes the what() text once from the kind, status, request and cause, and the two
 * predicates sort failures by kind, looking into the stored cause only for unknown ones. ApiClient
 * uses that sorting to decide whether the server counts as silent.
 */
#include "core/network/api_client_error.h"

#include "core/app_logger.h"
#include "core/errors.h"

namespace hc {

namespace {

// The text names the type, the kind and, for a bad response, the status code;
// the message cleaner recognises such texts when a caller wraps them into
// errors of its own. The body is left out: it may hold personal data.
std::string describe(ClientFailureKind kind, const QByteArray& method, const QString& path,
                     int status, const std::exception_ptr& cause) {
  std::string text = "ApiClientError [";
  text += clientFailureKindName(kind);
  text += "]";
  // A 404 bad response to a GET begins "ApiClientError [badResponse]: status code 404 (GET "; with
  // status 0 that middle part is absent.
  if (status != 0) text += ": status code " + std::to_string(status);
  text += " (" + method.toStdString() + " " + linkForLog(path).toStdString() + ")";
  if (cause) text += ": " + errorText(cause);
  return text;
}

}  // namespace

const char* clientFailureKindName(ClientFailureKind kind) {
  switch (kind) {
    case ClientFailureKind::connectionTimeout: return "connectionTimeout";
    case ClientFailureKind::sendTimeout: return "sendTimeout";
    case ClientFailureKind::receiveTimeout: return "receiveTimeout";
    case ClientFailureKind::badCertificate: return "badCertificate";
    case ClientFailureKind::badResponse: return "badResponse";
    case ClientFailureKind::cancelled: return "cancelled";
    case ClientFailureKind::connectionError: return "connectionError";
    case ClientFailureKind::replyTooLarge: return "replyTooLarge";
    case ClientFailureKind::unknown: return "unknown";
  }
  return "unknown";
}

// The base class is initialized first, so describe reads the arguments before the members move
// from them.
ApiClientError::ApiClientError(ClientFailureKind kind, QByteArray method, QString path, int status,
                               Json body, HeaderList headers, std::exception_ptr cause)
    : std::runtime_error(describe(kind, method, path, status, cause)),
      kind_(kind),
      method_(std::move(method)),
      path_(std::move(path)),
      status_(status),
      body_(std::move(body)),
      headers_(std::move(headers)),
      cause_(std::move(cause)) {}

bool ApiClientError::causedBySocketFailure() const {
  // An unknown failure can also wrap something unrelated to the network, such as a session storage
  // error, so the kind alone does not decide.
  if (kind_ != ClientFailureKind::unknown || !cause_) return false;
  try {
    // Rethrowing is the way to learn the type behind an exception_ptr; a class derived from
    // SocketError matches too.
    std::rethrow_exception(cause_);
  } catch (const SocketError&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool ApiClientError::isUnanswered() const {
  // With no default label, compilers can warn when a new kind is not sorted here.
  switch (kind_) {
    case ClientFailureKind::connectionTimeout:
    case ClientFailureKind::sendTimeout:
    case ClientFailureKind::receiveTimeout:
    case ClientFailureKind::connectionError: return true;
    case ClientFailureKind::unknown: return causedBySocketFailure();
    case ClientFailureKind::badCertificate:
    case ClientFailureKind::badResponse:
    case ClientFailureKind::replyTooLarge:
    case ClientFailureKind::cancelled: return false;
  }
  return false;
}

}  // namespace hc
