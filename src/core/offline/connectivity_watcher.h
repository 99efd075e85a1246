#pragma once
// Connectivity: the platform's current connection kinds and their changes.
//
// The platform reports a list of connection kinds: "wifi", "ethernet",
// "mobile", "bluetooth", "vpn", "other", or "none" when there is no network.
// A list containing "none" means offline; an empty list (the platform cannot
// tell) counts as online.
//
// Offline-first repositories ask before a server call:
//
//   if (isOffline()) co_return co_await cache.load();
//
// The sync engine and the offline banner listen to
// ConnectivityWatcher::instance().connectivityChanged.

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace hc {

namespace connection_kind {
inline const QString wifi = QStringLiteral("wifi");
inline const QString ethernet = QStringLiteral("ethernet");
inline const QString mobile = QStringLiteral("mobile");
inline const QString bluetooth = QStringLiteral("bluetooth");
inline const QString vpn = QStringLiteral("vpn");
inline const QString other = QStringLiteral("other");
inline const QString none = QStringLiteral("none");
}  // namespace connection_kind

// True when `kinds` contains "none" (also next to other kinds).
bool isOfflineList(const QStringList& kinds);

// Where the connection kinds come from: the platform (QNetworkInformation) in
// the application, a fake in tests.
class ConnectivitySource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The kinds now.
  virtual QStringList currentKinds() const = 0;

 Q_SIGNALS:
  // Fires whenever the platform reports a change (possibly an equal list).
  void kindsChanged(const QStringList& kinds);
};

// The platform source over QNetworkInformation. Without a network-information
// backend the list is empty and never changes.
class NetworkInformationSource final : public ConnectivitySource {
  Q_OBJECT
 public:
  explicit NetworkInformationSource(QObject* parent = nullptr);
  QStringList currentKinds() const override;
  bool hasBackend() const { return backend_; }

 private:
  bool backend_ = false;
  bool pending_ = false;
};

class ConnectivityWatcher : public QObject {
  Q_OBJECT
 public:
  explicit ConnectivityWatcher(std::unique_ptr<ConnectivitySource> source,
                               QObject* parent = nullptr);

  // The process-wide watcher over the platform, created on first use. Main
  // thread only.
  static ConnectivityWatcher& instance();

  // The current kinds, asked of the platform now.
  QStringList currentKinds() const { return source_->currentKinds(); }
  // The last list delivered by connectivityChanged, if any.
  const std::optional<QStringList>& lastDelivered() const { return lastDelivered_; }

 Q_SIGNALS:
  // Fires with the new list on every change; a list equal to the one
  // delivered before it (same kinds, same order) is not delivered again.
  // Nothing is delivered at start.
  void connectivityChanged(const QStringList& kinds);

 private:
  void deliver(const QStringList& kinds);
  std::unique_ptr<ConnectivitySource> source_;
  std::optional<QStringList> lastDelivered_;
};

// True when the platform reports no network now ("none" in the current list).
bool isOffline();
// The negation of isOffline().
bool hasNetworkConnection();

namespace testing {
// Replaces the process-wide watcher with one over `source` (nullptr: the next
// use creates the platform watcher again). Widgets listening to the old
// watcher stop receiving.
void installConnectivitySource(std::unique_ptr<ConnectivitySource> source);
}  // namespace testing

}  // namespace hc
