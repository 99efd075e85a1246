/*
 * Turns connectivity and the number of unsent writes into one status value and its text. Each
 * ConnectionStatus listens to the watcher itself, while the engine is shared by all of them
 * through attached(). Engine activity goes to recountAll(), which has every live status ask for
 * new counts; the answers arrive later and pass through update(), which signals only real changes.
 */
#include "core/offline/connection_status.h"

#include "core/async.h"
#include "core/offline/connectivity_watcher.h"
#include "core/offline/sync_engine.h"

#include <QList>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Holds the engine weakly, so a status display does not keep it alive; once it is gone, recount()
// falls back to zero writes.
struct AttachedEngine {
  std::weak_ptr<SyncEngine> engine;
  QMetaObject::Connection activity;
  QList<QPointer<ConnectionStatus>> statuses;
  std::optional<int> overridden;  // tests
};

AttachedEngine& attached() {
  static AttachedEngine state;
  return state;
}

// Works on a copy of the list, because a recount can emit changed(), and a slot may create or
// delete a status meanwhile. The null check covers one deleted during the loop.
void recountAll() {
  attached().statuses.removeAll(nullptr);
  const QList<QPointer<ConnectionStatus>> statuses = attached().statuses;
  for (const QPointer<ConnectionStatus>& status : statuses) {
    if (status) status->recount();
  }
}

}  // namespace

// Offline is tested first, so waiting writes show as syncing only while connected. With nothing
// delivered yet the connection counts as present: no list, 3 and 0 give syncing with 3. Negative
// counts become 0, and other users' writes never change the state.
ConnectionStatusValue connectionStatusOf(const std::optional<QStringList>& delivered,
                                         int waitingWrites, int otherUsersWrites) {
  const int waiting = std::max(0, waitingWrites);
  const int others = std::max(0, otherUsersWrites);
  if (delivered && isOfflineList(*delivered)) return {ConnectionState::offline, waiting, others};
  if (waiting > 0) return {ConnectionState::syncing, waiting, others};
  return {ConnectionState::online, 0, others};
}

// Offline with 2 waiting writes and 1 of another user reads "Offline · 2 waiting · 1 for another
// user" in English. The last part is added in every state, including online.
QString connectionStatusText(const ConnectionStatusValue& value, const QString& code) {
  static const Bilingual online{u"متصل"_s, u"Online"_s};
  static const Bilingual offline{u"غير متصل"_s, u"Offline"_s};
  static const Bilingual offlineWaiting{u"غير متصل · %1 بانتظار الإرسال"_s,
                                        u"Offline · %1 waiting"_s};
  static const Bilingual syncing{u"مزامنة · %1 بانتظار الإرسال"_s, u"Syncing · %1 waiting"_s};
  static const Bilingual otherUsers{u" · %1 لمستخدم آخر"_s, u" · %1 for another user"_s};
  QString text = online.pick(code);
  switch (value.state) {
    case ConnectionState::online: break;
    case ConnectionState::offline:
      text = value.waitingWrites > 0 ? offlineWaiting.pick(code).arg(value.waitingWrites)
                                     : offline.pick(code);
      break;
    case ConnectionState::syncing: text = syncing.pick(code).arg(value.waitingWrites); break;
  }
  if (value.otherUsersWrites > 0) text += otherUsers.pick(code).arg(value.otherUsersWrites);
  return text;
}

ConnectionStatus::ConnectionStatus(QObject* parent, ConnectivityWatcher* watcher)
    : QObject(parent), watcher_(watcher ? watcher : &ConnectivityWatcher::instance()) {
  // The signal reports later changes only, so the current state is fetched here.
  delivered_ = watcher_->lastDelivered();
  connect(watcher_, &ConnectivityWatcher::connectivityChanged, this,
          [this](const QStringList& kinds) {
            delivered_ = kinds;
            // Shows the new connectivity at once with the old counts; the recount may take until
            // the outbox has been read.
            update();
            recount();
          });
  attached().statuses.removeAll(nullptr);
  attached().statuses << QPointer<ConnectionStatus>(this);
  value_ = connectionStatusOf(delivered_, 0);
  recount();
}

// Replaces the previous engine, whose activity must be disconnected first or it would go on
// triggering recounts. A null engine detaches, and the final recount then sets the counts to zero.
void ConnectionStatus::attachSyncEngine(const std::shared_ptr<SyncEngine>& engine) {
  AttachedEngine& state = attached();
  QObject::disconnect(state.activity);
  state.engine = engine;
  if (engine) {
    state.activity =
        QObject::connect(engine.get(), &SyncEngine::outboxActivity, engine.get(), &recountAll);
  }
  recountAll();
}

void ConnectionStatus::recount() {
  if (attached().overridden) {
    ++counting_;  // a count still on its way is older
    waitingWrites_ = *attached().overridden;
    otherUsersWrites_ = 0;
    update();
    return;
  }
  const std::shared_ptr<SyncEngine> engine = attached().engine.lock();
  if (!engine) {
    waitingWrites_ = 0;
    otherUsersWrites_ = 0;
    update();
    return;
  }
  // Numbers the requests so that only the latest may write its result. If counts 4 and 5 overlap
  // and 4 ends last, it no longer equals counting_ and is dropped.
  const int ticket = ++counting_;
  // The status may be deleted while the count is awaited, hence the guarded pointer, which is
  // tested before counting_ is read. The shared pointer keeps the engine alive until the count is
  // done.
  launch([self = QPointer<ConnectionStatus>(this), engine, ticket]() -> QCoro::Task<> {
    WaitingWrites count;
    bool counted = false;
    try {
      count = co_await engine->waitingWrites();
      counted = true;
    } catch (...) {
      // The outbox could not be read now: the last count stands.
    }
    if (!self || !counted || ticket != self->counting_) co_return;
    self->waitingWrites_ = count.own;
    self->otherUsersWrites_ = count.otherUsers;
    self->update();
  });
}

namespace testing {
// An empty value ends the override, and the recount goes back to the attached engine.
void overrideWaitingWrites(std::optional<int> count) {
  attached().overridden = count;
  recountAll();
}
}  // namespace testing

// Stores the new value before emitting, so a slot that triggers another update compares against
// the current one.
void ConnectionStatus::update() {
  const ConnectionStatusValue next =
      connectionStatusOf(delivered_, waitingWrites_, otherUsersWrites_);
  if (next == value_) return;
  value_ = next;
  Q_EMIT changed(value_);
}

}  // namespace hc
