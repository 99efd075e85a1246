#include "core/offline/connectivity_watcher.h"

#include <QNetworkInformation>
#include <QTimer>

namespace hc {

namespace {

std::unique_ptr<ConnectivityWatcher>& instanceSlot() {
  static std::unique_ptr<ConnectivityWatcher> instance;
  return instance;
}

}  // namespace

bool isOfflineList(const QStringList& kinds) {
  return kinds.contains(connection_kind::none);
}

NetworkInformationSource::NetworkInformationSource(QObject* parent) : ConnectivitySource(parent) {
  backend_ = QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend() ||
             QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
  auto* info = QNetworkInformation::instance();
  if (!backend_ || !info) {
    backend_ = false;
    return;
  }
  // Reachability and medium often change together: report once, after both.
  auto schedule = [this] {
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
  return {connection_kind::other};
}

ConnectivityWatcher::ConnectivityWatcher(std::unique_ptr<ConnectivitySource> source,
                                         QObject* parent)
    : QObject(parent), source_(std::move(source)) {
  connect(source_.get(), &ConnectivitySource::kindsChanged, this, &ConnectivityWatcher::deliver);
}

ConnectivityWatcher& ConnectivityWatcher::instance() {
  auto& slot = instanceSlot();
  if (!slot)
    slot = std::make_unique<ConnectivityWatcher>(std::make_unique<NetworkInformationSource>());
  return *slot;
}

void ConnectivityWatcher::deliver(const QStringList& kinds) {
  if (lastDelivered_ && *lastDelivered_ == kinds) return;
  lastDelivered_ = kinds;
  Q_EMIT connectivityChanged(kinds);
}

bool isOffline() {
  return isOfflineList(ConnectivityWatcher::instance().currentKinds());
}

bool hasNetworkConnection() {
  return !isOffline();
}

namespace testing {
void installConnectivitySource(std::unique_ptr<ConnectivitySource> source) {
  auto& slot = instanceSlot();
  slot.reset();
  if (source) slot = std::make_unique<ConnectivityWatcher>(std::move(source));
}
}  // namespace testing

}  // namespace hc
