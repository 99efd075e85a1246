#pragma once
// The local-network hub of the front desk's machine.
//
// While the server cannot be reached, the stations of one facility share the
// live patient queue over the local network. The hub answers discovery
// broadcasts on UDP port 4545 with "QUENOR_HUB_HERE" and serves, on HTTP port
// 4040:
//   GET  /api/queue/live   the queue from "appointments_ssot"
//   POST /api/peer/mutate  a record sent by a peer station, stored in its
//                          "<entity>s_ssot" box
// Every HTTP request but OPTIONS carries the daily token (local_hub_token.h)
// in "X-Local-Token"; others are refused with 401.
//
// Peers are trusted no further than the token: a peer write is accepted only
// for the record boxes this application keeps (hubPeerEntities), under a key
// the box store can hold, with a body of at most 1 MiB; the hub never creates
// a box because a peer named it.
//
// LanHub::instance() is the process-wide hub; the front desk starts it when it
// first loads and stops it when it goes away. Tests build their own on
// OS-chosen loopback ports. Main thread only.

#include "core/hub/hub_http_server.h"
#include "core/json.h"
#include "core/storage/json_box.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QUdpSocket;

namespace hc {

class Clock;

inline constexpr quint16 kHubDiscoveryPort = 4545;
inline constexpr quint16 kHubHttpPort = 4040;
inline constexpr char kHubDiscoverRequest[] = "QUENOR_HUB_DISCOVER";
inline constexpr char kHubDiscoverReply[] = "QUENOR_HUB_HERE";
inline constexpr std::chrono::milliseconds kHubDiscoveryWait{3000};
inline constexpr char kHubTokenHeader[] = "X-Local-Token";
inline constexpr char kHubQueuePath[] = "/api/queue/live";
inline constexpr char kHubPeerMutatePath[] = "/api/peer/mutate";

// The text of bytes a peer sent (a datagram, a request body), which must be
// valid UTF-8; none otherwise.
std::optional<QString> peerText(QByteArrayView bytes);

// The entity names a peer may write, each into "<entity>s_ssot".
const QStringList& hubPeerEntities();

// Queue rows by their "status": waiting ("waiting", "scheduled") and current
// ("with_doctor").
bool isQueueWaiting(const Json& row);
bool isQueueCurrent(const Json& row);

struct LanHubOptions {
  QHostAddress address = QHostAddress::AnyIPv4;
  quint16 httpPort = kHubHttpPort;  // 0: the OS chooses (tests)
  quint16 discoveryPort = kHubDiscoveryPort;
  HubHttpLimits limits;
  // The clock of the daily token and of the read time-outs; appClock() when null.
  Clock* clock = nullptr;
  // The request-signing key; the setting when empty. An empty key refuses
  // every request that needs the token.
  std::function<QString()> signingKey;
  // Opens the hub's boxes ("appointments_ssot" and the peer entities' boxes);
  // openCacheBox of the application's storage when empty.
  std::function<JsonBox(const QString& name)> openBox;
};

class LanHub : public QObject {
  Q_OBJECT
 public:
  explicit LanHub(LanHubOptions options = {}, QObject* parent = nullptr);
  ~LanHub() override;

  // The process-wide hub, created on first use with the default options.
  static LanHub& instance();

  // Binds the HTTP server, then the discovery responder. Does nothing while
  // running. A failure of either is reported under "Failed to start local
  // hospital mesh hub" and does not escape: when the HTTP server cannot bind
  // nothing runs; when only the responder cannot, the server stays up and the
  // hub counts as running until stop().
  QCoro::Task<> start();
  // Closes the server (cutting open connections) and the responder.
  void stop();

  bool isRunning() const { return running_; }
  // The bound ports (0 when not bound).
  quint16 httpPort() const;
  quint16 discoveryPort() const;

  // One request of the HTTP interface; never throws.
  HubResponse handleRequest(const HubRequest& request);

 private:
  void answerDiscovery();
  HubResponse liveQueue();
  HubResponse peerMutate(const HubRequest& request);
  JsonBox openBox(const QString& name);
  Clock& clock() const;

  LanHubOptions options_;
  std::unique_ptr<HubHttpServer> server_;
  QPointer<QUdpSocket> udp_;
  bool running_ = false;
};

}  // namespace hc
