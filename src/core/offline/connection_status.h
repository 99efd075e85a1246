#pragma once
// What the app bar's connection indicator tells: whether the server answers,
// and how many writes wait in the outbox.
//
//   online   the server answers and nothing waits;
//   offline  the server does not answer (the connectivity state holds
//            "none", connectivity_watcher.h); writes are kept on this
//            machine, and their number is told;
//   syncing  the server answers and writes still wait to be pushed.
//
// Writes that wait for another user of the facility to sign in (the outbox
// pushes each write only under its author) are told apart: "· 2 for another
// user". Another facility's writes are not counted at all.
//
// A ConnectionStatus follows the process-wide connectivity watcher (or the one
// given) and the sync engine attached with attachSyncEngine (the service
// registration attaches the application's when it is built). It counts the
// waiting writes again each time the engine starts or ends a push, or is asked
// for one (every write queued asks), and after every connectivity change.
// Nothing is offline before the watcher delivered a state, so a screen that
// is still loading shows no offline sign.
//
//   auto* status = new ConnectionStatus(this);
//   connect(status, &ConnectionStatus::changed, this, [this](const ConnectionStatusValue& v) {
//     label_->setText(connectionStatusText(v, currentLanguageCode()));
//   });

#include "core/bilingual.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

namespace hc {

class ConnectivityWatcher;
class SyncEngine;

enum class ConnectionState { online, offline, syncing };

struct ConnectionStatusValue {
  ConnectionState state = ConnectionState::online;
  int waitingWrites = 0;     // the signed-in user's
  int otherUsersWrites = 0;  // waiting for another user of the facility
  bool operator==(const ConnectionStatusValue&) const = default;
};

// The state a connectivity list and the numbers of waiting writes make.
ConnectionStatusValue connectionStatusOf(const std::optional<QStringList>& delivered,
                                         int waitingWrites, int otherUsersWrites = 0);

// The indicator's text: "Online", "Offline", "Offline · 3 waiting",
// "Syncing · 3 waiting", followed by " · 2 for another user" when another
// user's writes wait, in the language `code`.
QString connectionStatusText(const ConnectionStatusValue& value, const QString& code);

class ConnectionStatus : public QObject {
  Q_OBJECT
 public:
  // Follows `watcher` (by default the process-wide one, as it is now).
  explicit ConnectionStatus(QObject* parent = nullptr, ConnectivityWatcher* watcher = nullptr);

  const ConnectionStatusValue& value() const { return value_; }
  // Counts the waiting writes again (the engine's activity does it by itself).
  void recount();

  // The engine whose outbox every ConnectionStatus counts (held weakly;
  // nullptr detaches it). Main thread only.
  static void attachSyncEngine(const std::shared_ptr<SyncEngine>& engine);

 Q_SIGNALS:
  // Fires on every change of value(), with the new value.
  void changed(const hc::ConnectionStatusValue& value);

 private:
  void update();

  QPointer<ConnectivityWatcher> watcher_;
  std::optional<QStringList> delivered_;
  int waitingWrites_ = 0;
  int otherUsersWrites_ = 0;
  int counting_ = 0;  // counts started, so that only the last one is taken
  ConnectionStatusValue value_;
};

namespace testing {
// Every ConnectionStatus takes `count` as its number of waiting writes instead
// of counting the engine's outbox (none: counts it again).
void overrideWaitingWrites(std::optional<int> count);
}  // namespace testing

}  // namespace hc
