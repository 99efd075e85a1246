/*
 * Runs the hospital's local-network hub: an HTTP server for peer requests and a UDP socket that
 * answers discovery datagrams. start() binds both, and handleRequest() checks the token and routes
 * to liveQueue() or peerMutate(). The two routes meet in the storage boxes: a peer's write for
 * "appointment" goes to "appointments_ssot", the box the live queue is read from. The handlers run
 * synchronously and turn their exceptions into replies, as the HTTP server requires.
 */
#include "core/hub/lan_hub.h"

#include "core/app_logger.h"
#include "core/app_settings.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/hub/local_hub_token.h"
#include "core/storage/encrypted_storage.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUdpSocket>

namespace hc {

namespace {

const QString kStartFailure = QStringLiteral("Failed to start local hospital mesh hub");

HubResponse jsonReply(int status, Json body) {
  HubResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

HubResponse errorReply(int status, const std::string& message) {
  return jsonReply(status, Json{{"status", "error"}, {"message", message}});
}

// Sent on the hub's replies and, through setCommonHeaders(), on the refusals the HTTP server
// writes itself, so a browser client can read both.
HubHeaders commonHeaders() {
  return {{"Content-Type", "application/json"},
          {"Access-Control-Allow-Origin", "*"},
          {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
          {"Access-Control-Allow-Headers", "Content-Type, X-Local-Token"}};
}

// A peer's refusal, answered 400 with its text.
class PeerRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

std::optional<QString> peerText(QByteArrayView bytes) {
  // Stateless makes a sequence cut off at the end an error instead of keeping it for a following
  // call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() works lazily: the conversion to QString does the decoding, so hasError() means
  // something only after this line.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// Singular and lower case, because peerMutate() compares the lower-cased name with this list and
// builds the box name from it. An entry added here opens another box to writes by peers.
const QStringList& hubPeerEntities() {
  static const QStringList entities{QStringLiteral("patient"),      QStringLiteral("appointment"),
                                    QStringLiteral("prescription"), QStringLiteral("bed"),
                                    QStringLiteral("ward"),         QStringLiteral("doctor")};
  return entities;
}

bool isQueueWaiting(const Json& row) {
  const QString status = textOr(row, "status");
  return status == u"waiting" || status == u"scheduled";
}

bool isQueueCurrent(const Json& row) {
  return textOr(row, "status") == u"with_doctor";
}

JsonBox LanHub::openBox(const QString& name) {
  return options_.openBox ? options_.openBox(name) : openCacheBox(name);
}

LanHub::LanHub(LanHubOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

LanHub::~LanHub() {
  // The server goes first: its handler captures this, and closing it cancels timers on the clock,
  // so the hub's members must still exist.
  server_.reset();
  delete udp_.data();
}

LanHub& LanHub::instance() {
  // Never deleted, so the shared hub's destructor does not run at exit; stop() is the way to shut
  // it down.
  static LanHub* hub = new LanHub();
  return *hub;
}

// The same clock drives the HTTP read deadlines and the token check, so one substituted clock
// controls both.
Clock& LanHub::clock() const {
  return options_.clock ? *options_.clock : appClock();
}

// The port really bound, which differs from the option when that is 0 and the system picks one; 0
// while no server exists.
quint16 LanHub::httpPort() const {
  return server_ ? server_->port() : 0;
}
quint16 LanHub::discoveryPort() const {
  return udp_ ? udp_->localPort() : 0;
}

QCoro::Task<> LanHub::start() {
  if (running_) co_return;
  std::exception_ptr failure;
  try {
    auto server = std::make_unique<HubHttpServer>(
        [this](const HubRequest& request) { return handleRequest(request); }, options_.limits,
        clock());
    server->setCommonHeaders(commonHeaders());
    // The server is kept in a local until it listens, so a failed bind destroys it and leaves the
    // hub stopped, free to be started again.
    if (!server->listen(options_.address, options_.httpPort)) {
      throw SocketError("The hub's HTTP port " + std::to_string(options_.httpPort) +
                        " could not be bound: " + toStd(server->errorString()));
    }
    server_ = std::move(server);
    // Set before discovery is bound. If the UDP port is taken, the HTTP side stays online, the
    // failure is reported, and a further start() returns at once until stop() is called.
    running_ = true;
    logInfo(QStringLiteral("Secure Hospital Local LAN Hub online on port %1").arg(httpPort()));

    auto* udp = new QUdpSocket(this);
    if (!udp->bind(options_.address, options_.discoveryPort)) {
      // The text is copied before the socket that owns it is deleted.
      const std::string reason = toStd(udp->errorString());
      delete udp;
      throw SocketError("The hub's discovery port " + std::to_string(options_.discoveryPort) +
                        " could not be bound: " + reason);
    }
    udp_ = udp;
    connect(udp, &QUdpSocket::readyRead, this, &LanHub::answerDiscovery);
    logInfo(QStringLiteral("Hospital UDP Auto-Discovery online on port %1").arg(udp->localPort()));
  } catch (...) {
    failure = std::current_exception();
  }
  // Reported here because co_await is not allowed inside a catch handler.
  if (failure) co_await reportError(kStartFailure, failure);
}

void LanHub::stop() {
  if (server_) {
    server_->close();
    server_.reset();
  }
  if (udp_) {
    udp_->close();
    delete udp_.data();
  }
  running_ = false;
  logInfo(QStringLiteral("Hospital LAN mesh hub shutdown."));
}

void LanHub::answerDiscovery() {
  QUdpSocket* udp = udp_;
  if (!udp) return;
  // Drains the whole queue, since readyRead is not emitted again while earlier datagrams remain
  // unread.
  while (udp->hasPendingDatagrams()) {
    // pendingDatagramSize() gives -1 when nothing is pending, hence the lower bound of 0.
    QByteArray datagram(static_cast<qsizetype>(std::max<qint64>(udp->pendingDatagramSize(), 0)),
                        Qt::Uninitialized);
    QHostAddress sender;
    quint16 senderPort = 0;
    const qint64 read = udp->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
    if (read < 0) continue;
    datagram.truncate(read);
    const auto text = peerText(datagram);
    // Anything but the exact request text, apart from surrounding white space, is dropped without
    // a reply.
    if (!text || text->trimmed() != QLatin1String(kHubDiscoverRequest)) continue;
    udp->writeDatagram(QByteArray(kHubDiscoverReply), sender, senderPort);
  }
}

HubResponse LanHub::handleRequest(const HubRequest& request) {
  // The routing sits in a lambda so that each of its returns, refusals included, gets the common
  // headers added below.
  HubResponse response = [&] {
    // Answered before the token check: a browser's preflight request does not carry the custom
    // token header. The default response is 200 without a body.
    if (request.method == "OPTIONS") return HubResponse{};
    // Read for each request, so a changed key applies from the next request on.
    const QString key =
        options_.signingKey ? options_.signingKey() : appSettings().requestSigningKey;
    // Without a shared key anyone could compute the token: nothing is served.
    const QByteArray expected =
        key.isEmpty() ? QByteArray() : localHubToken(clock().now(), key).toLatin1();
    if (!hubTokenMatches(request.header(kHubTokenHeader), expected)) {
      return errorReply(401, "Unauthorized peer node.");
    }
    if (request.path == QLatin1String(kHubQueuePath)) return liveQueue();
    // Another method on this path falls through to the 404, whereas the queue path above does not
    // look at the method.
    if (request.path == QLatin1String(kHubPeerMutatePath) && request.method == "POST") {
      return peerMutate(request);
    }
    return errorReply(404, "Unknown local route.");
  }();
  HubHeaders headers = commonHeaders();
  headers.insert(headers.end(), response.headers.begin(), response.headers.end());
  response.headers = std::move(headers);
  return response;
}

// "total" counts every stored appointment, not just the two lists: two rows waiting, one
// scheduled, one with_doctor and one of another status give 3 waiting, 1 current and a total of 5.
HubResponse LanHub::liveQueue() {
  try {
    const std::vector<Json> rows = openBox(QStringLiteral("appointments_ssot")).values();
    Json current = Json::array();
    Json waiting = Json::array();
    for (const Json& row : rows) {
      if (isQueueWaiting(row)) waiting.push_back(row);
      if (isQueueCurrent(row)) current.push_back(row);
    }
    return jsonReply(200, Json{{"status", "success"},
                               {"message", "Served via Local Wi-Fi Mesh"},
                               {"data",
                                {{"current", std::move(current)},
                                 {"waiting", std::move(waiting)},
                                 {"total", static_cast<long long>(rows.size())}}}});
  } catch (const std::exception& e) {
    return errorReply(500, e.what());
  } catch (...) {
    return errorReply(500, "Unknown error");
  }
}

// Validates the whole message before the single write, so a refused request changes nothing.
// Failures on the way, those from opening the box or writing included, are answered 400.
HubResponse LanHub::peerMutate(const HubRequest& request) {
  static const QRegularExpression entityPattern(QStringLiteral("^[A-Za-z0-9_]+$"));
  try {
    const auto text = peerText(request.body);
    if (!text) throw PeerRequestError("The request body is not valid UTF-8.");
    const auto body = tryParseJson(toStd(*text));
    if (!body || !body->is_object())
      throw PeerRequestError("The request body is not a JSON object.");
    const std::optional<QString> entity = optionalText(*body, "entity_name");
    const std::optional<QString> recordId = optionalText(*body, "record_id");
    const Json& payload = member(*body, "payload");
    if (!payload.is_object()) throw PeerRequestError("The payload must be a JSON object.");
    if (entity) {
      // The name becomes part of a box name, so it must be one of the known entities, in any
      // letter case.
      if (!entityPattern.match(*entity).hasMatch() ||
          !hubPeerEntities().contains(entity->toLower())) {
        throw PeerRequestError("This hub does not keep that entity.");
      }
    }
    // The limit counts UTF-8 bytes: 128 Arabic letters of two bytes each make 256 and are refused,
    // though they are only 128 characters.
    if (recordId && (recordId->isEmpty() || recordId->toUtf8().size() > 255)) {
      throw PeerRequestError("The record identifier is out of range.");
    }
    // "Patient" is stored in "patients_ssot". When either name is absent nothing is stored, and
    // the reply is the same acknowledgement.
    if (entity && recordId) {
      openBox(entity->toLower() + QStringLiteral("s_ssot")).put(*recordId, payload);
    }
    return jsonReply(200, Json{{"status", "success"}, {"peer_ack", true}});
  } catch (const std::exception& e) {
    return errorReply(400, e.what());
  } catch (...) {
    return errorReply(400, "Unknown error");
  }
}

}  // namespace hc
