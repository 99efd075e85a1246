/*
 * Merges the platform's network kinds with what is known of the server into one list, and signals
 * when that list differs from the one last delivered. Request reports and probe results go through
 * setReach, which moves reach_ and starts or stops the probe timer. A platform change starts a
 * probe, or without one is delivered directly. Each report and platform change raises generation_,
 * so a probe's result counts only if nothing newer arrived while it ran.
 */
#include "core/offline/connectivity_watcher.h"

#include "core/app_logger.h"
#include "core/async.h"

#include <QNetworkInformation>
#include <QTimer>

namespace hc {

namespace {

// Built on the first call and shared by instance() and testing::installConnectivitySource, which
// replaces its content.
std::unique_ptr<ConnectivityWatcher>& watcherInstanceSlot() {
  static std::unique_ptr<ConnectivityWatcher> instance;
  return instance;
}

}  // namespace

bool isOfflineList(const QStringList& kinds) {
  return kinds.contains(connection_kind::none);
}

NetworkInformationSource::NetworkInformationSource(QObject* parent) : ConnectivitySource(parent) {
  // Stops at the first step that succeeds: an instance that is already loaded, then the default
  // backend, then one chosen for reachability.
  backend_ = QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend() ||
             QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
  auto* info = QNetworkInformation::instance();
  if (!backend_ || !info) {
    backend_ = false;
    return;
  }
  // Reachability and medium often change together: report once, after both.
  auto schedule = [this] {
    // Both signals in one turn of the event loop give a single kindsChanged. The kinds are read
    // when the timer fires, so they hold both changes.
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      Q_EMIT kindsChanged(currentKinds());
    });
  };
  connect(info, &QNetworkInformation::reachabilityChanged, this, schedule);
  connect(info, &QNetworkInformation::transportMediumChanged, this, schedule);
}

QStringList NetworkInformationSource::currentKinds() const {
  auto* info = backend_ ? QNetworkInformation::instance() : nullptr;
  if (!info) return {};
  switch (info->reachability()) {
    case QNetworkInformation::Reachability::Unknown: return {};
    case QNetworkInformation::Reachability::Disconnected: return {connection_kind::none};
    // Reach limited to the local network still counts as connected, because the server may be on
    // it.
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online: break;
  }
  switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet: return {connection_kind::ethernet};
    case QNetworkInformation::TransportMedium::WiFi: return {connection_kind::wifi};
    case QNetworkInformation::TransportMedium::Cellular: return {connection_kind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth: return {connection_kind::bluetooth};
    case QNetworkInformation::TransportMedium::Unknown: break;
  }
  // Connected over an unknown medium: "other" keeps this apart from the empty list, which means
  // that nothing is known.
  return {connection_kind::other};
}

ConnectivityWatcher::ConnectivityWatcher(std::unique_ptr<ConnectivitySource> source,
                                         QObject* parent)
    : QObject(parent), source_(std::move(source)) {
  connect(source_.get(), &ConnectivitySource::kindsChanged, this,
          &ConnectivityWatcher::onPlatformChanged);
}

// A scheduled probe names this watcher as its context, so it never runs after
// it; the clock may already be gone here, so nothing is cancelled.
ConnectivityWatcher::~ConnectivityWatcher() = default;

ConnectivityWatcher& ConnectivityWatcher::instance() {
  auto& slot = watcherInstanceSlot();
  if (!slot)
    slot = std::make_unique<ConnectivityWatcher>(std::make_unique<NetworkInformationSource>());
  return *slot;
}

QStringList ConnectivityWatcher::currentKinds() const {
  QStringList kinds = source_->currentKinds();
  // With silent, even a platform list of "wifi" becomes "none". With unknown and a platform
  // "none", the result depends on the probe: without one it is offline, with one the "none" is
  // dropped and the empty list counts as online.
  const bool offline = reach_ == ServerReach::silent || (reach_ == ServerReach::unknown &&
                                                         !hasServerProbe() && isOfflineList(kinds));
  if (offline) return {connection_kind::none};
  kinds.removeAll(connection_kind::none);
  return kinds;
}

std::optional<std::chrono::milliseconds> ConnectivityWatcher::nextProbeDelay() const {
  if (!scheduled_) return std::nullopt;
  return scheduledDelay_;
}

void ConnectivityWatcher::deliver(const QStringList& kinds) {
  // The first list always passes, since nothing was delivered before it. The list is stored before
  // the signal, so a slot that reads lastDelivered() sees the new one.
  if (lastDelivered_ && *lastDelivered_ == kinds) return;
  lastDelivered_ = kinds;
  Q_EMIT connectivityChanged(kinds);
}

void ConnectivityWatcher::onPlatformChanged() {
  // Raised before the probe starts, so a probe still running from before the change loses its say
  // and is followed by a new one.
  ++generation_;
  if (hasServerProbe()) {
    // A new network (or none): ask the server now and start the growth over.
    cancelScheduledProbe();
    nextDelay_ = kFirstProbeDelay;
    fireAndForget(runProbe(true));
    return;
  }
  // Nothing to ask: the platform's word stands until a request gets a reply.
  reach_ = ServerReach::unknown;
  deliver(currentKinds());
}

void ConnectivityWatcher::reportServerAnswered() {
  // Raised even when the reach stays the same and setReach returns early, because a running probe
  // must still give way to this report.
  ++generation_;
  setReach(ServerReach::answering);
}

void ConnectivityWatcher::reportServerSilent() {
  ++generation_;
  setReach(ServerReach::silent);
}

void ConnectivityWatcher::setReach(ServerReach reach) {
  // Further silent reports end here, so a series of failing requests does not put the grown probe
  // delay back to 2 s.
  if (reach == reach_) return;
  // Must be read before reach_ changes, since currentKinds() depends on it.
  const QStringList before = currentKinds();
  const bool wasSilent = reach_ == ServerReach::silent;
  reach_ = reach;
  if (reach == ServerReach::silent) {
    logWarning(QStringLiteral("The server does not answer; working offline until it does."));
    nextDelay_ = kFirstProbeDelay;
    scheduleProbe();
  } else {
    cancelScheduledProbe();
    nextDelay_ = kFirstProbeDelay;
    if (wasSilent) logInfo(QStringLiteral("The server answers again."));
  }
  // A session taken as online that finds the server answering has nothing to
  // tell anyone.
  const QStringList after = currentKinds();
  // Going from unknown to answering on "wifi" gives equal lists, so nothing is sent if nothing was
  // delivered before. After a first delivery, deliver() does the comparing.
  if (after != before || lastDelivered_) deliver(after);
}

void ConnectivityWatcher::setServerProbe(const QObject* context, ServerProbe probe, Clock& clock) {
  // Comes before clock_ is replaced, because the timer's id belongs to the old clock.
  cancelScheduledProbe();
  context_ = probe ? context : nullptr;
  probe_ = context ? std::move(probe) : ServerProbe();
  clock_ = &clock;
  nextDelay_ = kFirstProbeDelay;
  if (!hasServerProbe()) return;
  if (reach_ == ServerReach::silent) {
    scheduleProbe();
  } else if (reach_ == ServerReach::unknown && isOfflineList(source_->currentKinds())) {
    fireAndForget(runProbe(false));
  }
}

void ConnectivityWatcher::scheduleProbe() {
  if (!hasServerProbe() || !clock_) return;
  cancelScheduledProbe();
  scheduledDelay_ = nextDelay_;
  // The doubled delay is for the probe after this one: 2000 ms is scheduled and 4000 kept, and
  // after 32000 the doubled 64000 is cut to 60000.
  nextDelay_ = std::min(nextDelay_ * 2, kMaxProbeDelay);
  scheduled_ = clock_->schedule(scheduledDelay_, this, [this] {
    // The timer has fired, so its id is dropped before the probe, which may schedule the next one.
    scheduled_.reset();
    fireAndForget(runProbe(false));
  });
}

void ConnectivityWatcher::cancelScheduledProbe() {
  if (scheduled_ && clock_) clock_->cancel(*scheduled_);
  scheduled_.reset();
}

QCoro::Task<> ConnectivityWatcher::runProbe(bool deliverAfter) {
  if (probing_) {
    // One probe at a time: the running one is followed by another.
    probeAgain_ = true;
    deliverAgain_ = deliverAgain_ || deliverAfter;
    co_return;
  }
  if (!hasServerProbe()) co_return;
  probing_ = true;
  // The watcher can be destroyed while the probe is awaited, so no member may be touched
  // afterwards until this pointer is checked.
  const QPointer<ConnectivityWatcher> self(this);
  const std::uint64_t generation = generation_;
  // A copy, so the callable outlives the wait even if setServerProbe replaces probe_ meanwhile.
  const ServerProbe probe = probe_;
  bool answered = false;
  try {
    answered = co_await probe();
  } catch (...) {
    answered = false;
  }
  if (!self) co_return;
  probing_ = false;
  // A request that got its answer meanwhile knows better.
  if (generation == generation_) {
    if (answered) {
      setReach(ServerReach::answering);
    } else if (reach_ == ServerReach::silent) {
      // setReach would return early for an unchanged reach, so the next probe is scheduled here,
      // with the delay already doubled.
      scheduleProbe();
    } else {
      setReach(ServerReach::silent);
    }
  }
  // Needed even when the reach did not change: the platform may have gone from "wifi" to
  // "ethernet". An equal list is dropped by deliver().
  if (deliverAfter) deliver(currentKinds());
  if (probeAgain_) {
    const bool again = deliverAgain_;
    // Cleared before the restart, so that requests arriving during the next run are collected
    // afresh.
    probeAgain_ = false;
    deliverAgain_ = false;
    fireAndForget(runProbe(again));
  }
}

bool isOffline() {
  return isOfflineList(ConnectivityWatcher::instance().currentKinds());
}

bool hasNetworkConnection() {
  return !isOffline();
}

namespace testing {
void installConnectivitySource(std::unique_ptr<ConnectivitySource> source) {
  auto& slot = watcherInstanceSlot();
  // Destroys the old watcher first; a reference taken from instance() earlier must not be used
  // after this.
  slot.reset();
  if (source) slot = std::make_unique<ConnectivityWatcher>(std::move(source));
}
}  // namespace testing

}  // namespace hc
