/*
 * Serves one HTTP request per TCP connection as a small state machine driven by socket signals.
 * accept() registers a Connection with a deadline, readFrom() gathers the head and then the body
 * and calls the handler, and respond() writes the reply and starts the close. Requests that cannot
 * be served leave this path through refuse(), which also ends in respond(). The socket and timer
 * callbacks capture the socket and look its Connection up again, because drop() or close() may
 * have destroyed it meanwhile.
 */
#include "core/hub/hub_http_server.h"

#include "core/clock.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>

namespace hc {

QByteArray HubRequest::header(QByteArrayView name) const {
  return findHeader(headers, name).value_or(QByteArray());
}

QByteArray httpReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

struct HubHttpServer::Connection {
  // Moves forward only; done means a reply was written and further input is discarded.
  enum class Stage { head, body, done };
  QTcpSocket* socket = nullptr;
  Stage stage = Stage::head;
  // The raw head while in stage head, then the body bytes received so far.
  QByteArray buffer;
  HubRequest request;
  // The announced Content-Length; it stays 0 without that header, so the request is complete as
  // soon as the head is.
  qsizetype bodyLength = 0;
  qsizetype bodySeen = 0;
  bool bodyTooLarge = false;
  // The pending read timer, or 0 when it has fired or been cancelled.
  Clock::TimerId deadline = 0;
};

HubHttpServer::HubHttpServer(Handler handler, HubHttpLimits limits, Clock& clock, QObject* parent)
    : QObject(parent),
      handler_(std::move(handler)),
      limits_(limits),
      clock_(clock),
      server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::newConnection, this, &HubHttpServer::accept);
}

HubHttpServer::~HubHttpServer() {
  close();
}

bool HubHttpServer::listen(const QHostAddress& address, quint16 port) {
  return server_->listen(address, port);
}

QString HubHttpServer::errorString() const {
  return server_->errorString();
}
bool HubHttpServer::isListening() const {
  return server_->isListening();
}
quint16 HubHttpServer::port() const {
  return server_->serverPort();
}

void HubHttpServer::close() {
  server_->close();
  // The list is emptied before the sockets are touched, so a lookup made during the teardown finds
  // no connection. A second close(), such as the one in the destructor, has nothing left to cut.
  auto open = std::move(connections_);
  connections_.clear();
  for (auto& c : open) {
    clock_.cancel(c->deadline);
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
  }
}

void HubHttpServer::accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    auto connection = std::make_unique<Connection>();
    connection->socket = socket;
    Connection* c = connection.get();
    connections_.push_back(std::move(connection));
    // A connection already answered is left to finish its close. The id is zeroed before drop()
    // since the timer has just fired.
    c->deadline = clock_.schedule(limits_.readTimeout, socket, [this, socket] {
      auto it = findConnection(socket);
      if (it != connections_.end() && (*it)->stage != Connection::Stage::done) {
        (*it)->deadline = 0;
        drop(socket);
      }
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
      auto it = findConnection(socket);
      if (it != connections_.end()) readFrom(**it);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    // Bytes that arrived before readyRead was connected would otherwise wait for a further signal
    // that may not come.
    if (socket->bytesAvailable() > 0) readFrom(*c);
  }
}

HubHttpServer::Connections::iterator HubHttpServer::findConnection(QTcpSocket* socket) {
  return std::find_if(connections_.begin(), connections_.end(),
                      [socket](const auto& e) { return e->socket == socket; });
}

void HubHttpServer::drop(QTcpSocket* socket) {
  auto it = findConnection(socket);
  if (it == connections_.end()) return;
  clock_.cancel((*it)->deadline);
  connections_.erase(it);
  // Signals to this object are cut before abort(), which would otherwise emit disconnected and
  // enter drop() again. The socket is deleted later because drop() can be running inside one of
  // its own signals.
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

void HubHttpServer::readFrom(Connection& c) {
  if (c.stage == Connection::Stage::done) {
    c.socket->readAll();  // whatever follows the request is not read
    return;
  }
  if (c.stage == Connection::Stage::head) {
    c.buffer += c.socket->readAll();
    const qsizetype end = c.buffer.indexOf("\r\n\r\n");
    if (end < 0) {
      // No end of head yet: wait for more, unless the bytes already exceed the limit, which keeps
      // the buffer from growing without bound.
      if (c.buffer.size() > limits_.maxHeaderBytes) refuse(c, QStringLiteral("Malformed request."));
      return;
    }
    if (end > limits_.maxHeaderBytes) {
      refuse(c, QStringLiteral("Malformed request."));
      return;
    }
    // One read may bring the head and part of the body. The part after the four separator bytes is
    // set aside, so that parseHead() sees the head alone, and then becomes the start of the body.
    QByteArray rest = c.buffer.mid(end + 4);
    c.buffer.truncate(end);
    if (!parseHead(c)) return;
    c.buffer = std::move(rest);
    c.stage = Connection::Stage::body;
  } else {
    c.buffer += c.socket->readAll();
  }
  // The body: kept up to the limit, counted and thrown away beyond it.
  if (c.bodyTooLarge) {
    // The buffer is emptied each time here, so the count has to add up; in the other branch the
    // buffer keeps everything and its size is the count.
    c.bodySeen += c.buffer.size();
    c.buffer.clear();
  } else {
    c.bodySeen = c.buffer.size();
  }
  // With Content-Length 10 and 4 body bytes behind the head, bodySeen is 4 and the method waits; 6
  // more make it 10 and the handler runs.
  if (c.bodySeen < c.bodyLength) return;
  if (c.bodyTooLarge) {
    refuse(c, QStringLiteral("Request body too large."));
    return;
  }
  // Bytes beyond the announced length are cut off and never reach the handler.
  c.request.body = c.buffer.left(c.bodyLength);
  c.buffer.clear();
  respond(c, handler_(c.request));
}

// Fills c.request from the head and sets the body length. On false the refusal has already been
// sent, so the caller must return without using c.
bool HubHttpServer::parseHead(Connection& c) {
  // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
  const QList<QByteArray> lines = c.buffer.split('\n');
  const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
  if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/') ||
      !requestLine[2].startsWith("HTTP/1.")) {
    refuse(c, QStringLiteral("Malformed request."));
    return false;
  }
  c.request.method = requestLine[0];
  QByteArray target = requestLine[1];
  // The query is cut before decoding, so an encoded question mark stays in the path: "/a%3Fb?c=1"
  // gives "/a?b".
  if (const qsizetype q = target.indexOf('?'); q >= 0) target.truncate(q);
  c.request.path = QUrl::fromPercentEncoding(target);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.isEmpty()) continue;
    const qsizetype colon = line.indexOf(':');
    // Refuses a line without a colon as well as one with an empty name.
    if (colon <= 0) {
      refuse(c, QStringLiteral("Malformed request."));
      return false;
    }
    c.request.headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
  }
  if (!c.request.header("Transfer-Encoding").isEmpty()) {
    refuse(c, QStringLiteral("Malformed request."));
    return false;
  }
  const QByteArray length = c.request.header("Content-Length");
  if (!length.isEmpty()) {
    bool ok = false;
    const qlonglong n = length.toLongLong(&ok);
    if (!ok || n < 0) {
      refuse(c, QStringLiteral("Malformed request."));
      return false;
    }
    c.bodyLength = static_cast<qsizetype>(n);
    // A body of exactly maxBodyBytes is accepted; with the default limit 1048576 passes and
    // 1048577 does not.
    c.bodyTooLarge = n > limits_.maxBodyBytes;
  }
  return true;
}

// Only these replies use commonHeaders_; a handler's response must bring its own headers.
void HubHttpServer::refuse(Connection& c, const QString& message) {
  HubResponse response;
  response.status = 400;
  response.headers = commonHeaders_;
  response.body = Json{{"status", "error"}, {"message", toStd(message)}};
  respond(c, response);
}

void HubHttpServer::respond(Connection& c, const HubResponse& response) {
  // Set before writing, so that late input is thrown away and the deadline cannot cut a reply in
  // progress.
  c.stage = Connection::Stage::done;
  clock_.cancel(c.deadline);
  c.deadline = 0;
  const QByteArray body =
      response.body ? QByteArray::fromStdString(dumpCompact(*response.body)) : QByteArray();
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                    httpReasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  // The length counts the encoded UTF-8 bytes, not characters; a response without a body announces
  // 0.
  head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  QTcpSocket* socket = c.socket;
  socket->write(head + body);
  // Closes once everything is written; `disconnected` then forgets the connection.
  socket->disconnectFromHost();
}

}  // namespace hc
