/*
 * Turns bytes from local sockets into requests and sends back the replies a test has configured.
 * Listener wraps an incoming socket in a Connection, which parses one request at a time and asks
 * the server for a reply: earlyReply() once the headers are in, then replyFor() once the body is
 * complete. replyFor() checks the signature, records the request and picks the reply through
 * dispatch(); the Connection then sends, delays or withholds it. Connections share the route table
 * and the list of received requests without locking, so everything must run on one event loop.
 */
#include "support/loopback_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace hc::test {

namespace {

// Caps what Qt reads ahead. Without it Qt would keep draining the network after pump() stops
// reading, and a client sending a large body would not be held up.
constexpr qint64 kReadBufferSize = 64 * 1024;

const char* reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

QByteArray findHeaderValue(const ServerHeaders& headers, QByteArrayView name) {
  for (const auto& [n, v] : headers)
    if (n.size() == name.size() && n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

bool hasHeaderNamed(const ServerHeaders& headers, QByteArrayView name) {
  for (const auto& h : headers)
    if (h.first.size() == name.size() && h.first.compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// Content-Length is written even for an empty body, as 0, because a client on a kept-alive
// connection needs it to see where the reply ends.
QByteArray encodeReply(const Reply& reply, bool keepAlive) {
  QByteArray out =
      "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
  if (!reply.body.isEmpty() && !hasHeaderNamed(reply.headers, "Content-Type"))
    out += "Content-Type: application/json\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
  out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  out += "\r\n";
  out += reply.body;
  return out;
}

}  // namespace

QByteArray hmacSha256Hex(const QByteArray& key, const QByteArray& text) {
  // Qt takes the message first and the key second, the reverse of this function's parameters.
  return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

// --- ReceivedRequest ------------------------------------------------------------

QByteArray ReceivedRequest::header(QByteArrayView name) const {
  return findHeaderValue(headers, name);
}

bool ReceivedRequest::hasHeader(QByteArrayView name) const {
  return hasHeaderNamed(headers, name);
}

QString ReceivedRequest::queryItem(const QString& name) const {
  return QUrlQuery(QString::fromLatin1(query)).queryItemValue(name, QUrl::FullyDecoded);
}

ServerJson ReceivedRequest::json() const {
  if (body.isEmpty()) return nullptr;
  // With exceptions turned off, a parse failure gives a discarded value, turned into null below.
  ServerJson parsed =
      ServerJson::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  return parsed.is_discarded() ? ServerJson(nullptr) : parsed;
}

// --- Reply -----------------------------------------------------------------------

Reply Reply::json(int status, const ServerJson& body) {
  Reply r;
  r.status = status;
  r.body = QByteArray::fromStdString(body.dump());
  r.headers.emplace_back("Content-Type", "application/json");
  return r;
}

Reply Reply::success(const ServerJson& data, const QString& message) {
  ServerJson body = ServerJson::object();
  body["status"] = "success";
  body["message"] = message.toStdString();
  body["data"] = data;
  return json(200, body);
}

Reply Reply::error(int status, const QString& message) {
  ServerJson body = ServerJson::object();
  body["status"] = "error";
  body["message"] = message.toStdString();
  return json(status, body);
}

Reply Reply::text(int status, QByteArray body, QByteArray contentType) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  r.headers.emplace_back("Content-Type", std::move(contentType));
  return r;
}

Reply Reply::redirect(int status, QByteArray location) {
  Reply r;
  r.status = status;
  r.headers.emplace_back("Location", std::move(location));
  return r;
}

Reply Reply::drop() {
  Reply r;
  r.action = Action::drop;
  return r;
}

Reply Reply::stall() {
  Reply r;
  r.action = Action::stall;
  return r;
}

Reply Reply::stallReading() {
  Reply r;
  r.action = Action::stallReading;
  return r;
}

Reply Reply::after(std::chrono::milliseconds wait) const {
  Reply r = *this;
  r.delay = wait;
  return r;
}

// Appends without replacing: adding Content-Type to a reply made by json() sends that header
// twice.
Reply Reply::withHeader(QByteArray name, QByteArray value) const {
  Reply r = *this;
  r.headers.emplace_back(std::move(name), std::move(value));
  return r;
}

// --- Listener --------------------------------------------------------------------

class LoopbackServer::Listener : public QTcpServer {
 public:
  explicit Listener(LoopbackServer* server) : QTcpServer(server), server_(server) {}

 protected:
  void incomingConnection(qintptr descriptor) override {
    QTcpSocket* socket = nullptr;
    if (server_->tls_) {
      auto* ssl = new QSslSocket(server_);
      ssl->setLocalCertificate(server_->certificate_);
      ssl->setPrivateKey(server_->key_);
      ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
      socket = ssl;
    } else {
      socket = new QTcpSocket(server_);
    }
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    // Hands the socket over first, so that its readyRead signal is connected before the handshake
    // begins.
    server_->accept(socket);
    if (auto* ssl = qobject_cast<QSslSocket*>(socket)) ssl->startServerEncryption();
  }

 private:
  LoopbackServer* server_;
};

// --- Connection ------------------------------------------------------------------

class LoopbackServer::Connection : public QObject {
 public:
  // Takes ownership of the socket, while the server owns the Connection. Deleting this object on
  // disconnect also cancels delayed replies, since their timers use it as context.
  Connection(LoopbackServer* server, QTcpSocket* socket)
      : QObject(server), server_(server), socket_(socket) {
    socket_->setParent(this);
    socket_->setReadBufferSize(kReadBufferSize);
    connect(socket_, &QTcpSocket::readyRead, this, [this] { pump(); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
  }

 private:
  // Only headers and body read from the socket; busy lasts until the reply is sent, and stalled is
  // final.
  enum class State { headers, body, busy, stalled };

  // Drives requests through the states whenever data arrives. One call may handle part of a
  // request or, when replies go out at once, several, because respond() sets the state back to
  // headers. While busy it reads nothing, so a pipelined request waits its turn.
  void pump() {
    while (state_ == State::headers || state_ == State::body) {
      buffer_ += socket_->readAll();
      if (state_ == State::headers) {
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) return;
        if (!parseHead(buffer_.left(end))) {
          respond(Reply::error(400, QStringLiteral("Malformed request")), false);
          return;
        }
        // The marker itself is four bytes, so a 100-byte head removes 104; what remains is the
        // start of the body.
        buffer_.remove(0, end + 4);
        if (auto early = server_->earlyReply(current_)) {
          // Stop reading: the body stays in the socket and the client's send stalls.
          state_ = State::stalled;
          // Recorded here because replyFor() is not reached for this request; its body stays empty
          // and its signature unchecked.
          server_->received_.append(current_);
          Q_EMIT server_->requestReceived(current_);
          return;
        }
        state_ = State::body;
      }
      if (state_ == State::body) {
        if (buffer_.size() < contentLength_) {
          // A body larger than the read buffer takes several rounds: loop while the socket still
          // holds bytes, otherwise wait for the next readyRead.
          if (socket_->bytesAvailable() > 0) continue;
          return;
        }
        current_.body = buffer_.left(contentLength_);
        buffer_.remove(0, contentLength_);
        // Set before the reply is chosen: if a handler runs the event loop, a nested pump() must
        // leave this request alone.
        state_ = State::busy;
        const Reply reply = server_->replyFor(current_);
        act(reply);
      }
    }
  }

  // Fills current_, contentLength_ and keepAlive_. For "GET /api/a?x=1 HTTP/1.1" the question mark
  // is at index 6 of the target, giving path /api/a and query x=1. It returns false, which leads
  // to a 400 and a closed connection, for a request line without exactly three parts, a chunked
  // body, or a length that is negative or not a number.
  bool parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) return false;
    current_ = ReceivedRequest{};
    current_.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const qsizetype q = target.indexOf('?');
    current_.rawPath = q < 0 ? target : target.left(q);
    current_.path = QUrl::fromPercentEncoding(current_.rawPath);
    current_.query = q < 0 ? QByteArray() : target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      current_.headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    if (current_.header("Transfer-Encoding").toLower().contains("chunked")) return false;
    bool ok = true;
    const QByteArray length = current_.header("Content-Length");
    contentLength_ = length.isEmpty() ? 0 : length.toLongLong(&ok);
    keepAlive_ = current_.header("Connection").toLower() != "close";
    return ok && contentLength_ >= 0;
  }

  void act(const Reply& reply) {
    switch (reply.action) {
      case Reply::Action::stall:
      case Reply::Action::stallReading: state_ = State::stalled; return;
      case Reply::Action::drop: later(reply.delay, [this] { socket_->abort(); }); return;
      case Reply::Action::answer:
        // Captures a copy, since the reply passed in is a local of pump() and is gone by the time
        // a delayed answer is sent.
        later(reply.delay, [this, reply] { respond(reply, keepAlive_); });
        return;
    }
  }

  void later(std::chrono::milliseconds delay, std::function<void()> fn) {
    if (delay.count() <= 0) {
      fn();
      return;
    }
    QTimer::singleShot(delay, this, std::move(fn));
  }

  void respond(const Reply& reply, bool keepAlive) {
    socket_->write(encodeReply(reply, keepAlive));
    if (!keepAlive) {
      // Closes after the pending bytes are written, unlike the abort() used for a drop.
      socket_->disconnectFromHost();
      state_ = State::stalled;
      return;
    }
    state_ = State::headers;
    // Bytes that have already arrived may not raise readyRead again, so they need a call of their
    // own. The timer keeps pump() from being entered recursively.
    if (!buffer_.isEmpty() || socket_->bytesAvailable() > 0)
      QTimer::singleShot(0, this, [this] { pump(); });
  }

  LoopbackServer* server_;
  QTcpSocket* socket_;
  State state_ = State::headers;
  QByteArray buffer_;
  ReceivedRequest current_;
  qint64 contentLength_ = 0;
  bool keepAlive_ = true;
};

// --- LoopbackServer --------------------------------------------------------------

LoopbackServer::LoopbackServer(quint16 port, QObject* parent)
    : QObject(parent), listener_(new Listener(this)), signingKey_(testSigningKey()) {
  exempt_ << QStringLiteral("/api/token/refresh/");
  fallback_ = [](const ReceivedRequest&) {
    return Reply::error(404, QStringLiteral("Not found."));
  };
  listener_->listen(QHostAddress::LocalHost, port);
}

LoopbackServer::LoopbackServer(QSslCertificate certificate, QSslKey key, quint16 port,
                               QObject* parent)
    : LoopbackServer(port, parent) {
  // The delegated constructor is already listening here. New connections are taken from the event
  // loop, which has not run in between, so the first one already sees the TLS fields.
  tls_ = true;
  certificate_ = std::move(certificate);
  key_ = std::move(key);
}

LoopbackServer::~LoopbackServer() = default;

bool LoopbackServer::listening() const {
  return listener_->isListening();
}

quint16 LoopbackServer::port() const {
  return listener_->serverPort();
}

QString LoopbackServer::baseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2")
      .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(port());
}

QByteArray LoopbackServer::testSigningKey() {
  return "loopback-test-signing-key";
}

QString LoopbackServer::normalisePath(const QString& path) {
  return path.startsWith(u'/') ? path : u'/' + path;
}

LoopbackServer::Route& LoopbackServer::route(const QByteArray& method, const QString& path) {
  // Creates an empty route on first use, keyed by the upper-case method and slash-led path that
  // lookups expect.
  return routes_[{method.toUpper(), normalisePath(path)}];
}

void LoopbackServer::on(const QByteArray& method, const QString& path, Reply reply) {
  Route& r = route(method, path);
  r.standingReply = std::move(reply);
  r.standing = nullptr;
}

void LoopbackServer::on(const QByteArray& method, const QString& path, Handler handler) {
  Route& r = route(method, path);
  r.standing = std::move(handler);
  // A route has one standing answer. dispatch() tries the fixed reply first, so an old one left
  // here would hide the new handler.
  r.standingReply.reset();
}

void LoopbackServer::once(const QByteArray& method, const QString& path, Reply reply) {
  route(method, path).once.push_back(std::move(reply));
}

void LoopbackServer::setFallback(Handler handler) {
  fallback_ = std::move(handler);
}

void LoopbackServer::exemptFromSignature(const QString& path) {
  exempt_ << normalisePath(path);
}

QList<ReceivedRequest> LoopbackServer::received(const QByteArray& method,
                                                const QString& path) const {
  QList<ReceivedRequest> out;
  const QString wanted = normalisePath(path);
  for (const auto& r : received_)
    if (r.method == method.toUpper() && r.path == wanted) out << r;
  return out;
}

// Counts everything since the last clearReceived(), not just arrivals during the call. It runs the
// event loop itself, as the server could read nothing while this thread was blocked.
bool LoopbackServer::waitForRequests(int count, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (received_.size() < count) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

int LoopbackServer::openConnections() const {
  // A Connection is a direct child of the server until its deferred deletion after disconnecting,
  // so counting children is enough.
  return static_cast<int>(findChildren<Connection*>(Qt::FindDirectChildrenOnly).size());
}

void LoopbackServer::accept(QTcpSocket* socket) {
  new Connection(this, socket);
}

// Takes only a stallReading reply. Any other one-shot reply at the front stays queued for
// dispatch(), and also keeps a stalling standing reply from acting before its turn.
std::optional<Reply> LoopbackServer::earlyReply(const ReceivedRequest& head) {
  auto it = routes_.find({head.method.toUpper(), head.path});
  if (it == routes_.end()) return std::nullopt;
  Route& r = it->second;
  if (!r.once.empty()) {
    if (r.once.front().action != Reply::Action::stallReading) return std::nullopt;
    Reply reply = r.once.front();
    r.once.pop_front();
    return reply;
  }
  if (r.standingReply && r.standingReply->action == Reply::Action::stallReading)
    return r.standingReply;
  return std::nullopt;
}

Reply LoopbackServer::replyFor(ReceivedRequest& request) {
  const bool checked =
      !signingKey_.isEmpty() && request.method != "GET" && !exempt_.contains(request.path);
  if (checked) {
    const QByteArray timestamp = request.header("X-Timestamp");
    const bool multipart = request.header("X-Is-Multipart") == "true";
    const bool multipartBody =
        request.header("Content-Type").toLower().startsWith("multipart/form-data");
    // With timestamp 5 and body {} the signed text is "5.{}"; for a multipart form it is "5.". The
    // header and the content type must agree on which applies.
    const QByteArray signedText = timestamp + '.' + (multipart ? QByteArray() : request.body);
    request.signatureValid =
        !timestamp.isEmpty() && multipart == multipartBody &&
        request.header("X-Request-Signature") == hmacSha256Hex(signingKey_, signedText);
  }
  // The list stores a copy, so signatureValid has to be set by now. Recording before the rejection
  // keeps requests answered 401 visible to tests.
  received_.append(request);
  Q_EMIT requestReceived(request);
  if (checked && !*request.signatureValid)
    return Reply::error(401, QStringLiteral("Invalid request signature."));

  return dispatch(request);
}

// Returning a one-shot reply uses it up. A route with none left and no standing answer falls
// through to the fallback, like an unknown path.
Reply LoopbackServer::dispatch(const ReceivedRequest& request) {
  auto it = routes_.find({request.method.toUpper(), request.path});
  if (it != routes_.end()) {
    Route& r = it->second;
    if (!r.once.empty()) {
      Reply reply = r.once.front();
      r.once.pop_front();
      return reply;
    }
    if (r.standingReply) return *r.standingReply;
    if (r.standing) return r.standing(request);
  }
  return fallback_(request);
}

// --- SilentServer ----------------------------------------------------------------

SilentServer::SilentServer(QObject* parent) : QTcpServer(parent) {
  // Port 0 gives each instance a free port. Nothing reads from or writes to the accepted
  // connections, so clients connect and then wait.
  listen(QHostAddress::LocalHost, 0);
}

}  // namespace hc::test
