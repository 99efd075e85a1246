#pragma once
// The client side of the local-network hub: finding the hub by broadcast and
// the queue display's use of it while the server cannot be reached.
//
//   std::optional<QString> hub = co_await discoverLanHub();   // "192.168.1.20" or none
//
// The queue display (the front desk's television screen) holds a
// QueueDisplayHub and calls refreshLiveQueue() once and queueDisplayTick()
// every 10 s:
//
//   | network | using the hub | tick                           |
//   |---------|---------------|--------------------------------|
//   | offline | no            | discoverHubAndFetchQueue()     |
//   | offline | yes           | fetchHubQueue()                |
//   | online  | no            | the front desk's refreshAll()  |
//   | online  | yes           | loadQueueFromServer()          |
//
// Main thread only.

#include "core/hub/lan_hub.h"
#include "core/json.h"
#include "core/network/api_request.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace hc {

class Clock;
class HttpTransport;

struct HubClientOptions {
  // Where the discovery request goes; tests use a loopback address.
  QHostAddress broadcastAddress = QHostAddress::Broadcast;
  quint16 discoveryPort = kHubDiscoveryPort;
  quint16 httpPort = kHubHttpPort;
  std::chrono::milliseconds discoveryWait = kHubDiscoveryWait;
  // The display's fetch: one time-out for the whole request. A hub that has
  // not sent its whole reply this long after the fetch began (however it
  // trickles it) counts as a failed fetch.
  std::chrono::milliseconds fetchTimeout{8000};
  // The clock of the discovery wait and of the token; appClock() when null.
  Clock* clock = nullptr;
};

// Broadcasts "QUENOR_HUB_DISCOVER" and gives the address of the first hub that
// answers "QUENOR_HUB_HERE", or none after the wait or on a socket error.
// Never throws.
QCoro::Task<std::optional<QString>> discoverLanHub(HubClientOptions options = {});

// GETs "http://<address>:<port>/api/queue/live" through `transport` (a
// client of its own: none of the server client's headers, no bearer token,
// no signature), sending `token` in "X-Local-Token", with `timeouts`. A reply
// past the server client's reply ceiling (appSettings().replyLimitBytes())
// fails with replyTooLarge once that much has come, without being read.
// Answers the reply's "data" as it came (null when it has none) when the
// hub answers HTTP 200 with "status" "success", and none for another 200. Throws ApiClientError
// when no answer comes in time or the status is another one (401 for a token the hub does not
// take), and FormatError for a body that is no JSON object (deeper than kMaxJsonDepth included).
QCoro::Task<std::optional<Json>> fetchHubQueueData(HttpTransport& transport, QString address,
                                                   quint16 port, QString token, Timeouts timeouts);

// The front desk's side of the queue display.
class QueueDisplayHost {
 public:
  virtual ~QueueDisplayHost() = default;
  // Reloads the live queue, the pending tasks and the active shift from the server.
  virtual QCoro::Task<> refreshAll() = 0;
  // The queue served by the hub: its rows as the hub sent them (maps) and the total.
  virtual void applyHubQueue(const Json& currentRows, const Json& waitingRows, long long total) = 0;
};

class QueueDisplayHub : public QObject {
  Q_OBJECT
 public:
  // `host` must outlive this object.
  explicit QueueDisplayHub(QueueDisplayHost& host, HubClientOptions options = {},
                           QObject* parent = nullptr);
  ~QueueDisplayHub() override;

  bool usingLocalHub() const { return usingLocalHub_; }
  const std::optional<QString>& hubAddress() const { return hubAddress_; }

  // The display's first refresh: the hub when offline, the server otherwise.
  QCoro::Task<> refreshLiveQueue();
  // The display's periodic refresh (see the table above).
  QCoro::Task<> queueDisplayTick();
  // Switches to the hub, finds it and fetches its queue.
  QCoro::Task<> discoverHubAndFetchQueue();
  // Reads the queue from the known hub (nothing without one).
  QCoro::Task<> fetchHubQueue();
  // Leaves the hub and reloads from the server.
  QCoro::Task<> loadQueueFromServer();

 Q_SIGNALS:
  // Fires when usingLocalHub or the hub address changes (the screen redraws).
  void changed();

 private:
  QueueDisplayHost& host_;
  HubClientOptions options_;
  HttpTransport* transport_;
  bool usingLocalHub_ = false;
  std::optional<QString> hubAddress_;
};

}  // namespace hc
