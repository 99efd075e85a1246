/*
 * Finds the front desk's hub by UDP broadcast, fetches the live queue from it over HTTP, and
 * switches the queue display between that hub and the server. Discovery is a coroutine that one of
 * three events resumes: a fitting reply, a socket error or the end of the wait. The address it
 * yields is kept in hubAddress_ for later fetches, while usingLocalHub_ helps decide which route a
 * tick takes. Rows reach the screen through the host, and changed() tells it when the source
 * switches.
 */
#include "core/hub/lan_hub_client.h"

#include "core/app_logger.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/hub/local_hub_token.h"
#include "core/network/http_transport.h"
#include "core/offline/connectivity_watcher.h"

#include <QUdpSocket>
#include <QUrl>

#include <coroutine>

namespace hc {

namespace {

// Resumes its awaiting coroutine once, when complete() is first called.
struct Completion {
  bool done = false;
  std::coroutine_handle<> waiter;

  // Sets done and empties waiter before resuming, because the resumed coroutine may run to its end
  // and destroy this object. A second call finds done set and returns.
  void complete() {
    if (done) return;
    done = true;
    if (auto h = std::exchange(waiter, {})) h.resume();
  }
};

struct CompletionAwaiter {
  Completion& completion;
  // True when a socket event came before the co_await; the coroutine then goes on without
  // suspending, as no later event would resume it.
  bool await_ready() const noexcept { return completion.done; }
  void await_suspend(std::coroutine_handle<> h) noexcept { completion.waiter = h; }
  void await_resume() const noexcept {}
};

QString addressText(const QHostAddress& address) {
  bool ipv4 = false;
  const quint32 v4 = address.toIPv4Address(&ipv4);
  return ipv4 ? QHostAddress(v4).toString() : address.toString();
}

// Gives an empty array when data is no object, lacks the key or holds another type there, so the
// host gets arrays whatever the hub sent.
Json listOrEmpty(const Json& data, const char* key) {
  const Json& value = data.is_object() && data.contains(key) ? data.at(key) : Json();
  return value.is_array() ? value : Json::array();
}

}  // namespace

QCoro::Task<std::optional<QString>> discoverLanHub(HubClientOptions options) {
  Clock& clock = options.clock ? *options.clock : appClock();
  // The coroutine can be resumed from inside one of the socket's own signals, so the socket is
  // released with deleteLater; deleting it there would destroy the sender while it is still
  // emitting.
  std::unique_ptr<QUdpSocket, void (*)(QUdpSocket*)> socket(new QUdpSocket(), [](QUdpSocket* s) {
    s->disconnect();
    s->close();
    s->deleteLater();
  });
  if (!socket->bind(QHostAddress::AnyIPv4, 0)) co_return std::nullopt;

  Completion completion;
  std::optional<QString> found;
  QUdpSocket* raw = socket.get();
  // The beacon listener: the first reply that reads as the hub's wins.
  QObject::connect(raw, &QUdpSocket::readyRead, raw, [raw, &completion, &found] {
    while (!completion.done && raw->hasPendingDatagrams()) {
      QByteArray datagram(static_cast<qsizetype>(std::max<qint64>(raw->pendingDatagramSize(), 0)),
                          Qt::Uninitialized);
      QHostAddress sender;
      const qint64 read = raw->readDatagram(datagram.data(), datagram.size(), &sender);
      if (read < 0) continue;
      datagram.truncate(read);
      const auto text = peerText(datagram);
      if (!text || !text->trimmed().startsWith(QLatin1String(kHubDiscoverReply))) continue;
      found = addressText(sender);
      completion.complete();  // resumes the discovery, which may end it: touch nothing after
      return;
    }
  });
  QObject::connect(raw, &QUdpSocket::errorOccurred, raw,
                   [&completion](QAbstractSocket::SocketError) { completion.complete(); });
  const Clock::TimerId wait =
      clock.schedule(options.discoveryWait, raw, [&completion] { completion.complete(); });

  if (raw->writeDatagram(QByteArray(kHubDiscoverRequest), options.broadcastAddress,
                         options.discoveryPort) < 0) {
    // The timer's callback refers to completion in this coroutine's frame, so it must be cancelled
    // before the frame goes.
    clock.cancel(wait);
    co_return std::nullopt;
  }
  CompletionAwaiter awaiter{completion};
  co_await awaiter;
  clock.cancel(wait);
  // Drops the handlers that refer to completion and found before those locals go.
  raw->disconnect();
  co_return found;
}

QCoro::Task<std::optional<Json>> fetchHubQueueData(HttpTransport& transport, QString address,
                                                   quint16 port, QString token, Timeouts timeouts) {
  PreparedRequest request;
  request.method = "GET";
  request.path = QLatin1String(kHubQueuePath);
  request.url.setScheme(QStringLiteral("http"));
  request.url.setHost(address);
  request.url.setPort(port);
  request.url.setPath(request.path);
  request.headers.emplace_back(kHubTokenHeader, token.toLatin1());
  request.timeouts = timeouts;
  request.maxReplyBytes = appSettings().replyLimitBytes();
  const ApiReply reply = co_await transport.perform(std::move(request));
  if (!reply.body.is_object()) throw FormatError("The hub's queue reply is not a JSON object.");
  if (reply.status != 200 || textOr(reply.body, "status") != u"success") co_return std::nullopt;
  co_return member(reply.body, "data");
}

QueueDisplayHub::QueueDisplayHub(QueueDisplayHost& host, HubClientOptions options, QObject* parent)
    : QObject(parent),
      host_(host),
      options_(options),
      transport_(new HttpTransport(options_.clock ? *options_.clock : appClock(), {}, this)) {}

QueueDisplayHub::~QueueDisplayHub() = default;

QCoro::Task<> QueueDisplayHub::refreshLiveQueue() {
  if (isOffline()) {
    co_await discoverHubAndFetchQueue();
  } else {
    co_await loadQueueFromServer();
  }
}

QCoro::Task<> QueueDisplayHub::queueDisplayTick() {
  const bool offline = isOffline();
  if (offline && !usingLocalHub_) {
    co_await discoverHubAndFetchQueue();
  } else if (offline) {
    co_await fetchHubQueue();
  } else if (!usingLocalHub_) {
    co_await host_.refreshAll();
  } else {
    co_await loadQueueFromServer();
  }
}

QCoro::Task<> QueueDisplayHub::discoverHubAndFetchQueue() {
  QPointer<QueueDisplayHub> self(this);
  // Set before the broadcast so that an offline tick during the wait takes the fetchHubQueue()
  // route rather than starting a second discovery.
  usingLocalHub_ = true;
  Q_EMIT changed();
  const std::optional<QString> hub = co_await discoverLanHub(options_);
  // The display may be deleted during the wait; self is null then and no member may be touched.
  if (!self) co_return;
  if (!hub) {
    // The flag stays set: later offline ticks fetch nothing until the network returns.
    logWarning(QStringLiteral(
        "Zero-Config: Could not find receptionist local hub on this Wi-Fi network."));
    co_return;
  }
  hubAddress_ = hub;
  Q_EMIT changed();
  co_await fetchHubQueue();
}

QCoro::Task<> QueueDisplayHub::fetchHubQueue() {
  if (!hubAddress_) co_return;
  QPointer<QueueDisplayHub> self(this);
  Clock& clock = options_.clock ? *options_.clock : appClock();
  const Timeouts timeouts{options_.fetchTimeout, options_.fetchTimeout, options_.fetchTimeout,
                          options_.fetchTimeout};
  std::exception_ptr failure;
  try {
    const std::optional<Json> data = co_await fetchHubQueueData(
        *transport_, *hubAddress_, options_.httpPort, localHubToken(clock), timeouts);
    if (!self) co_return;
    if (data) {
      const long long total = wholeNumberOr(*data, "total", 0);
      host_.applyHubQueue(listOrEmpty(*data, "current"), listOrEmpty(*data, "waiting"), total);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // A failed fetch is only logged: the address and the flag stay, so the next offline tick tries
  // the same hub again.
  if (failure && self)
    logWarning(QStringLiteral("Local queue fetch error: ") + errorTextQ(failure));
}

QCoro::Task<> QueueDisplayHub::loadQueueFromServer() {
  // Forgets the address as well as the flag, so going offline again starts a new discovery instead
  // of asking a hub that may have moved.
  usingLocalHub_ = false;
  hubAddress_.reset();
  Q_EMIT changed();
  co_await host_.refreshAll();
}

}  // namespace hc
