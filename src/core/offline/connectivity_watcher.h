#pragma once
// Connectivity: whether the configured server can be reached now, and its
// changes.
//
// The state is a list of connection kinds: "wifi", "ethernet", "mobile",
// "bluetooth", "vpn", "other", or "none" when the server cannot be reached. A
// list containing "none" means offline; an empty list (nothing is known)
// counts as online.
//
// The server decides, the platform only hints. The platform's network stack
// reports its own kinds (ConnectivitySource), but a machine whose stack says
// "no network" may still reach a server on the LAN or on loopback, and one
// whose stack says "online" may not reach it at all. So:
//  - the server client reports every exchange with the API host: a reply of
//    any status means the server answers, a request that got no answer
//    (refused, timed out, no route) means it does not;
//  - while the server does not answer, the state is ["none"]; a light probe
//    of the server (setServerProbe) runs on a growing interval on the clock
//    (2 s, 4 s, 8 s ... at most 60 s) until it answers, and a later request
//    that gets a reply ends the offline state at once;
//  - otherwise the state is the platform's kinds without "none": an OS "no
//    network" does not stop the client from trying its server;
//  - every change the platform reports starts a probe at once; the new state
//    is delivered when it ends.
// Without a probe (a context that has no server client) the platform's word
// stands: its "none" counts as offline until a request gets a reply.
//
// Offline-first repositories ask before a server call:
//
//   if (isOffline()) co_return co_await cache.load();
//
// The sync engine, the offline banner and the home's status card listen to
// ConnectivityWatcher::instance().connectivityChanged.

#include "core/clock.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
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

// What is known of the configured server.
enum class ServerReach {
  unknown,    // nothing yet: the client tries the server
  answering,  // the last exchange or probe got a reply
  silent,     // the last exchange or probe got no answer
};

// A light request to the API host: true when any HTTP reply came back.
// Must not throw (a throw counts as no answer).
using ServerProbe = std::function<QCoro::Task<bool>()>;

class ConnectivityWatcher : public QObject {
  Q_OBJECT
 public:
  // The probe delays after the server stopped answering: the first, and the
  // cap of the doubling.
  static constexpr std::chrono::milliseconds kFirstProbeDelay{2000};
  static constexpr std::chrono::milliseconds kMaxProbeDelay{60000};

  explicit ConnectivityWatcher(std::unique_ptr<ConnectivitySource> source,
                               QObject* parent = nullptr);
  ~ConnectivityWatcher() override;

  // The process-wide watcher over the platform, created on first use. Main
  // thread only.
  static ConnectivityWatcher& instance();

  // The state now: ["none"] while the server is taken as unreachable, else
  // the platform's kinds without "none".
  QStringList currentKinds() const;
  // The last list delivered by connectivityChanged, if any.
  const std::optional<QStringList>& lastDelivered() const { return lastDelivered_; }
  ServerReach serverReach() const { return reach_; }

  // The server client's reports. A reply of any status from the API host:
  // the server answers (ends an offline state and its probes).
  void reportServerAnswered();
  // A request to the API host that got no answer: offline until a request or
  // a probe gets a reply.
  void reportServerSilent();

  // Installs the probe, living as long as `context` (nullptr: removes it);
  // `clock` times the probes. When the platform says "no network" now, the
  // first probe starts at once.
  void setServerProbe(const QObject* context, ServerProbe probe, Clock& clock = appClock());
  bool hasServerProbe() const { return context_ && probe_; }
  // The delay of the next scheduled probe (none while none is scheduled).
  std::optional<std::chrono::milliseconds> nextProbeDelay() const;

 Q_SIGNALS:
  // Fires with the new list on every change; a list equal to the one
  // delivered before it (same kinds, same order) is not delivered again.
  // Nothing is delivered at start, nor when the first request of a session
  // that was taken as online finds the server answering.
  void connectivityChanged(const QStringList& kinds);

 private:
  void onPlatformChanged();
  void setReach(ServerReach reach);
  void deliver(const QStringList& kinds);
  void scheduleProbe();
  void cancelScheduledProbe();
  QCoro::Task<> runProbe(bool deliverAfter);

  std::unique_ptr<ConnectivitySource> source_;
  std::optional<QStringList> lastDelivered_;
  ServerReach reach_ = ServerReach::unknown;
  QPointer<const QObject> context_;
  ServerProbe probe_;
  Clock* clock_ = nullptr;
  std::optional<Clock::TimerId> scheduled_;
  std::chrono::milliseconds scheduledDelay_{0};
  std::chrono::milliseconds nextDelay_ = kFirstProbeDelay;
  // Counts the reports and platform changes, so that a probe that ends
  // after a fresher report does not overrule it.
  std::uint64_t generation_ = 0;
  bool probing_ = false;
  bool probeAgain_ = false;
  bool deliverAgain_ = false;
};

// True when the server is taken as unreachable now ("none" in the current
// state).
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
