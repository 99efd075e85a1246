#pragma once
// Requests and replies of the server client.

#include "core/json.h"
#include "core/network/http_headers.h"
#include "core/network/multipart_form.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace hc {

// The three time-outs of one exchange; zero means none.
//  - connect: until the connection (with TLS, the handshake) is established;
//  - send: the longest pause while the request body is being sent;
//  - receive: from the end of sending until the whole reply is in (a reply
//    trickled in small parts does not restart it);
//  - whole: from the start of the exchange until the whole reply is in,
//    whatever phase it is in then (fails as the phase's own time-out would).
struct Timeouts {
  std::chrono::milliseconds connect{0};
  std::chrono::milliseconds send{0};
  std::chrono::milliseconds receive{0};
  std::chrono::milliseconds whole{0};
};

// Query parameters in order; a name may repeat. Names and values are
// percent-encoded when the address is built.
using QueryParams = std::vector<std::pair<QString, QString>>;

// The body of a request: none; JSON (an object is sent as its JSON text,
// anything else as its text form: a text as it is, a list as JSON); or a
// multipart form. A null Json is no body.
using RequestBody = std::variant<std::monostate, Json, MultipartForm>;

// Per-request choices.
struct RequestOptions {
  // Sent in addition to the defaults; a name given here replaces the default
  // of that name. The identification and signature headers replace these.
  HeaderList headers;
  std::optional<std::chrono::milliseconds> sendTimeout;
  std::optional<std::chrono::milliseconds> receiveTimeout;
  // Sent without the signed-in session: no bearer token, no tenant, and a 401
  // answer ends nothing (an account registered on this machine, for instance).
  bool withoutSession = false;
};

struct ApiRequest {
  QByteArray method;  // "GET", "POST", "PUT", "PATCH", "DELETE"
  // Relative to the API base ("sync/push/"; a leading "/" is ignored), or an
  // absolute http(s) address for another host, which gets neither the bearer
  // token nor the signature.
  QString path;
  QueryParams query;
  RequestBody body;
  RequestOptions options;
};

// A reply with a status in 200-299.
struct ApiReply {
  int status = 0;
  // Decoded JSON; the raw text when the body is not JSON; null when empty.
  Json body;
  HeaderList headers;
};

// A request as it goes on the wire: the address resolved, the headers merged
// and the body turned into its final bytes. Built by the client; the
// interceptor adds identification and signature; the refresh path resends it.
struct PreparedRequest {
  QByteArray method;
  QString path;  // as the caller gave it (used in log lines and messages)
  QUrl url;
  HeaderList headers;
  QByteArray payload;  // the bytes sent; the signed body text unless multipart
  bool hasBody = false;
  bool multipart = false;
  bool withoutSession = false;  // RequestOptions::withoutSession
  Timeouts timeouts;
  // The largest reply body accepted, in bytes; 0 accepts any size.
  qint64 maxReplyBytes = 0;
};

}  // namespace hc
