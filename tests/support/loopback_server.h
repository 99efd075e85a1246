#pragma once
// A programmable REST server on 127.0.0.1 for integration tests (and, through
// tools/devserver, for running the application by hand).
//
//   LoopbackServer server;                       // an OS-chosen port
//   server.on("POST", "/api/token/", Reply::success({{"access", "a1"}}));
//   server.once("GET", "/api/profile/", Reply::error(401, "Token expired"));
//   server.on("GET", "/api/items/", [](const ReceivedRequest& r) { return Reply::json(200, ...);
//   });
//   ... the client talks to server.baseUrl() ...
//   EXPECT_EQ(server.received("POST", "/api/token/").size(), 1);
//
// Replies are chosen per method and path (the query is ignored): first the
// one-shot replies queued with once(), in order, then the standing reply of
// on(), then the fallback (404 with the common envelope). A reply may be
// delayed, or the server may drop the connection, never answer, or stop
// reading the request body.
//
// Like the real server, it checks the request signature of every request other
// than GET: "X-Request-Signature" must be the lower-case hex HMAC-SHA256 of
// "<X-Timestamp>.<raw body>" under the signing key ("<X-Timestamp>." for a
// multipart form, which must then say "X-Is-Multipart: true"). A request that
// fails the check is answered 401 with {"status": "error", "message": ...}
// and recorded with signatureValid false. The refresh endpoint is exempt.
//
// HTTP/1.1 with Content-Length bodies and keep-alive; one request at a time per
// connection. Optionally TLS with a given certificate. Main thread only.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace hc::test {

using ServerJson = nlohmann::ordered_json;
using ServerHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

struct ReceivedRequest {
  QByteArray method;
  QString path;        // decoded path, "/api/token/"
  QByteArray rawPath;  // the path as sent, percent-encodings kept
  QByteArray query;    // the raw (encoded) query, without "?"
  ServerHeaders headers;
  QByteArray body;
  // Set for requests the signature check looked at.
  std::optional<bool> signatureValid;

  // The first header of that name (any case); empty when absent.
  QByteArray header(QByteArrayView name) const;
  bool hasHeader(QByteArrayView name) const;
  // The decoded value of a query parameter; empty when absent.
  QString queryItem(const QString& name) const;
  // The body as JSON; null when it is empty or not JSON.
  ServerJson json() const;
};

struct Reply {
  enum class Action {
    answer,        // answer with status, headers and body (after `delay`)
    drop,          // close the connection without an answer (after `delay`)
    stall,         // read the request, never answer
    stallReading,  // stop reading once the headers are in (the body stays unread)
  };

  int status = 200;
  ServerHeaders headers;
  QByteArray body;
  std::chrono::milliseconds delay{0};
  Action action = Action::answer;

  static Reply json(int status, const ServerJson& body);
  // {"status": "success", "message": message, "data": data}
  static Reply success(const ServerJson& data, const QString& message = {});
  // {"status": "error", "message": message}
  static Reply error(int status, const QString& message);
  static Reply text(int status, QByteArray body, QByteArray contentType = "text/plain");
  static Reply redirect(int status, QByteArray location);
  static Reply drop();
  static Reply stall();
  static Reply stallReading();

  Reply after(std::chrono::milliseconds wait) const;
  Reply withHeader(QByteArray name, QByteArray value) const;
};

using Handler = std::function<Reply(const ReceivedRequest&)>;

class LoopbackServer : public QObject {
  Q_OBJECT
 public:
  // Listens on 127.0.0.1 at `port` (0: the OS chooses). With a certificate and
  // key, speaks TLS. Check listening() when a fixed port may be taken.
  explicit LoopbackServer(quint16 port = 0, QObject* parent = nullptr);
  LoopbackServer(QSslCertificate certificate, QSslKey key, quint16 port = 0,
                 QObject* parent = nullptr);
  ~LoopbackServer() override;

  bool listening() const;
  quint16 port() const;
  // "http://127.0.0.1:<port>" (https with TLS).
  QString baseUrl() const;

  // Replies for `method` and `path` ("/api/token/"; a missing leading "/" is added).
  void on(const QByteArray& method, const QString& path, Reply reply);
  void on(const QByteArray& method, const QString& path, Handler handler);
  void once(const QByteArray& method, const QString& path, Reply reply);
  // Answers every request that no route matches.
  void setFallback(Handler handler);
  // The reply the routes give `request` (once-replies, standing replies, the
  // fallback), for a request that arrived inside another one, such as a
  // write pushed in a batch. Neither signature-checked nor recorded in
  // received(); the reply's delay and action are not carried out.
  Reply dispatch(const ReceivedRequest& request);

  // The signing key; an empty key turns the signature check off.
  void setSigningKey(QByteArray key) { signingKey_ = std::move(key); }
  const QByteArray& signingKey() const { return signingKey_; }
  // Paths whose requests are never signature-checked ("/api/token/refresh/" by default).
  void exemptFromSignature(const QString& path);
  // The key the tests sign with (a test fixture, not a product secret).
  static QByteArray testSigningKey();

  const QList<ReceivedRequest>& received() const { return received_; }
  QList<ReceivedRequest> received(const QByteArray& method, const QString& path) const;
  void clearReceived() { received_.clear(); }
  // Processes events until `count` requests have arrived; false after `limit`.
  bool waitForRequests(int count, std::chrono::milliseconds limit = std::chrono::seconds(10));

  // Connections open right now.
  int openConnections() const;

 Q_SIGNALS:
  // Fires when a request has been read (before it is answered).
  void requestReceived(const hc::test::ReceivedRequest& request);

 private:
  class Listener;
  class Connection;
  friend class Connection;

  struct Route {
    std::deque<Reply> once;
    std::optional<Reply> standingReply;  // a fixed reply (may stall reading early)
    Handler standing;                    // called once per complete request
  };

  void accept(class QTcpSocket* socket);
  // Chooses the reply for a request whose headers are complete (body not yet read).
  std::optional<Reply> earlyReply(const ReceivedRequest& head);
  Reply replyFor(ReceivedRequest& request);
  static QString normalisePath(const QString& path);
  Route& route(const QByteArray& method, const QString& path);

  Listener* listener_;
  bool tls_ = false;
  QSslCertificate certificate_;
  QSslKey key_;
  QByteArray signingKey_;
  QList<QString> exempt_;
  std::map<std::pair<QByteArray, QString>, Route> routes_;
  Handler fallback_;
  QList<ReceivedRequest> received_;
};

// A TCP listener on 127.0.0.1 that accepts connections and never says a word:
// a TLS handshake or an HTTP request to it never completes.
class SilentServer : public QTcpServer {
  Q_OBJECT
 public:
  explicit SilentServer(QObject* parent = nullptr);
  quint16 port() const { return serverPort(); }
};

// Lower-case hex HMAC-SHA256 of `text` under `key`.
QByteArray hmacSha256Hex(const QByteArray& key, const QByteArray& text);

}  // namespace hc::test
