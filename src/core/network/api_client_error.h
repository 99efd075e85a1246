#pragma once
// The failure type of the server client.
//
// Every request of ApiClient that does not end in a 2xx reply fails with an
// ApiClientError: the kind of failure, and for a bad response the status, the
// decoded body and the reply headers. The error classifier (error_kinds.h)
// turns it into an error kind and a user-facing message.

#include "core/json.h"
#include "core/network/http_headers.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace hc {

enum class ClientFailureKind {
  connectionTimeout,  // the connection was not established in time
  sendTimeout,        // the request body stalled while being sent
  receiveTimeout,     // the reply did not arrive (or stalled) in time
  badCertificate,     // the server's certificate was rejected
  badResponse,        // a reply with a status outside 200-299 (redirects included)
  cancelled,          // the request was aborted before it ended
  connectionError,    // the server could not be reached
  replyTooLarge,      // the reply body passed the client's size ceiling
  unknown,            // anything else; cause() tells what
};

// "connectionTimeout", "badResponse", ...
const char* clientFailureKindName(ClientFailureKind kind);

class ApiClientError : public std::runtime_error {
 public:
  // `method` and `path` name the request as the caller gave it; for a bad
  // response `status`, `body` and `headers` are the reply's. `cause` is the
  // underlying failure of an unknown one (a SocketError when the connection
  // broke after it was established).
  ApiClientError(ClientFailureKind kind, QByteArray method, QString path, int status = 0,
                 Json body = nullptr, HeaderList headers = {}, std::exception_ptr cause = nullptr);

  ClientFailureKind kind() const { return kind_; }
  const QByteArray& method() const { return method_; }
  const QString& path() const { return path_; }
  // The reply's status code; 0 when no reply was received.
  int status() const { return status_; }
  bool hasReply() const { return status_ != 0; }
  // The reply body: decoded JSON, the raw text when it is not JSON, null when empty.
  const Json& body() const { return body_; }
  const HeaderList& headers() const { return headers_; }
  const std::exception_ptr& cause() const { return cause_; }
  // True for an unknown failure caused by a socket failure.
  bool causedBySocketFailure() const;
  // True when the server gave no answer at all: it could not be reached, the
  // connection broke, or a time-out ran out before a reply. A reply of any
  // status, a rejected certificate and a cancelled request are answers.
  bool isUnanswered() const;

 private:
  ClientFailureKind kind_;
  QByteArray method_;
  QString path_;
  int status_;
  Json body_;
  HeaderList headers_;
  std::exception_ptr cause_;
};

}  // namespace hc
