#pragma once
// The small HTTP/1.1 server under the local-network hub.
//
// One request per connection: the request line, the headers and a body of
// Content-Length bytes are read, the handler answers at once, and the reply is
// written with "Connection: close" and the connection closed. Requests that
// cannot be served as they stand are answered 400 with the common error body
// and the server's common headers, without reaching the handler:
//   - a request line or headers that do not parse, or headers over
//     `maxHeaderBytes`;
//   - a body sent with a transfer encoding (only Content-Length is read);
//   - a body over `maxBodyBytes` (read and thrown away, never kept, so the
//     client still gets the reply).
// A connection that has not sent its whole request within `readTimeout` is
// cut. close() stops listening and cuts every open connection.
//
// Main thread only; the handler runs in the main thread and must not throw.

#include "core/json.h"
#include "core/network/http_headers.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace hc {

class Clock;

using HubHeaders = HeaderList;

struct HubRequest {
  QByteArray method;  // as sent ("GET", "OPTIONS")
  QString path;       // the decoded path without the query ("/api/queue/live")
  HubHeaders headers;
  QByteArray body;

  // The first header of that name (any case); empty when absent.
  QByteArray header(QByteArrayView name) const;
};

struct HubResponse {
  int status = 200;
  HubHeaders headers;
  std::optional<Json> body;  // none: an empty body
};

struct HubHttpLimits {
  qsizetype maxHeaderBytes = 16 * 1024;
  qsizetype maxBodyBytes = 1024 * 1024;
  std::chrono::milliseconds readTimeout{10'000};
};

class HubHttpServer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<HubResponse(const HubRequest&)>;

  HubHttpServer(Handler handler, HubHttpLimits limits, Clock& clock, QObject* parent = nullptr);
  ~HubHttpServer() override;

  // Headers added to the server's own 400 replies.
  void setCommonHeaders(HubHeaders headers) { commonHeaders_ = std::move(headers); }

  // Starts listening; false (with errorString()) when the port cannot be bound.
  bool listen(const QHostAddress& address, quint16 port);
  QString errorString() const;
  bool isListening() const;
  quint16 port() const;
  // Stops listening and cuts every open connection.
  void close();

  int openConnections() const { return static_cast<int>(connections_.size()); }

 private:
  struct Connection;
  using Connections = std::vector<std::unique_ptr<Connection>>;
  // The open connection of `socket`, or connections_.end().
  Connections::iterator findConnection(QTcpSocket* socket);
  void accept();
  void readFrom(Connection& c);
  bool parseHead(Connection& c);
  void respond(Connection& c, const HubResponse& response);
  void refuse(Connection& c, const QString& message);
  void drop(QTcpSocket* socket);

  Handler handler_;
  HubHttpLimits limits_;
  Clock& clock_;
  HubHeaders commonHeaders_;
  QTcpServer* server_;
  Connections connections_;
};

// The reason phrase of a status ("OK", "Not Found"; "Status" for others).
QByteArray httpReasonPhrase(int status);

}  // namespace hc
