#pragma once
// HospitalOperationsNotifier: the one notifier of the hospital's operational
// screens, holding HospitalOperationsState (hospital_operations_state.h):
// the revenue-cycle claims list (this area), the housekeeping board of the
// inpatient wards and the operating-theatre board.
//
//   HospitalOperationsNotifier& operations = hospitalOperationsProvider().get();
//   connect(&operations, &HospitalOperationsNotifier::stateChanged, this, &Screen::render);
//   runAfterFirstFrame(this, [&operations] { fireAndForget(operations.loadRcmClaims()); });
//
// hospitalOperationsProvider() creates it on first use over the locator's
// ApiClient and SyncEngine (applicationWriteChannel()) and keeps it for the
// rest of the run; creating it loads nothing: each screen starts its own
// load after its first frame, and a later visit shows what the state holds
// at once. When the session ends (sign-out, a session the server ended) the
// state starts over and replies still on their way are dropped, so one
// facility's claims or boards never show to the next user.
//
//   loadRcmClaims  isLoading, message cleared. Offline: rcmClaims = the list
//                  under "rcm_claims_cache" (empty when none). Online: GET
//                  "hospital/rcm/claims/"; a reply that says "success" gives
//                  its "data" list (none: empty; rows that are not maps are
//                  left out), which is stored under "rcm_claims_cache" and
//                  becomes rcmClaims; a reply that says anything else leaves
//                  rcmClaims as it was; a failed request, or a "data" that is
//                  no list, shows the cached list (empty when none) and
//                  leaves the cache as it was. No error text is produced.
//   clearMessages  drops message (screens call it once they have shown it).
//
// Every operation clears message and sets isLoading when it starts a load.
// No operation throws. Main thread only; coroutines stop touching the
// notifier once it is gone.
//
// Other areas' operations. The inpatient area (the housekeeping board) and
// the acute area (the theatre board) add their operations to this class:
// declared in the marked block below, defined in a source file of their own
// in this folder (hospital_operations_<board>.cpp), so that each area edits
// only its own lines. Their screens reach the class through this header
// (the area map lets inpatient and acute use finance's state/); this area
// includes nothing of theirs. Inside an operation:
//   - deps_.channel: the shared client (channel.client), the outbox of the
//     sync engine for queued writes (sendOrQueue(channel, ...) or
//     channel.outbox), the connectivity check (channelIsOffline(channel))
//     and the "offline_id" generator (newOfflineId(channel));
//   - cacheBox(): "hospital_operations_offline_cache", opened encrypted; each
//     data set keeps its copy under a key of its own;
//   - setState(state_.copyWith(...)), and sessionGeneration_ taken before an
//     await and compared after it (with the QPointer check) to drop a reply
//     of an ended session.

#include "core/bilingual.h"
#include "core/notifier_holders.h"
#include "core/offline/write_outcome.h"
#include "core/storage/json_box.h"
#include "features/finance/state/hospital_operations_state.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace hc {

class SessionManager;

namespace hospital_operations_cache {
inline const QString box = QStringLiteral("hospital_operations_offline_cache");
inline const QString rcmClaims = QStringLiteral("rcm_claims_cache");  // the claim maps
inline const QString otBoard = QStringLiteral("ot_board_cache");      // the theatre board map
inline const QString housekeepingTasks = QStringLiteral("housekeeping_tasks_cache");  // task maps
}  // namespace hospital_operations_cache

namespace hospital_operations_paths {
inline const QString rcmClaims = QStringLiteral("hospital/rcm/claims/");
inline const QString otBoard = QStringLiteral("hospital/ot-board/");
inline const QString housekeeping = QStringLiteral("hospital/housekeeping/");
}  // namespace hospital_operations_paths

class HospitalOperationsNotifier : public QObject {
  Q_OBJECT
 public:
  struct Dependencies {
    // The shared client, the sync engine's outbox, the session (whose end
    // resets the state; SessionManager::instance() when null), the
    // connectivity check and the "offline_id" generator.
    WriteChannel channel;
    // The cache box; openCacheBox(hospital_operations_cache::box) when empty.
    std::function<JsonBox()> openBox = {};
  };

  explicit HospitalOperationsNotifier(Dependencies deps, QObject* parent = nullptr);
  ~HospitalOperationsNotifier() override;

  const HospitalOperationsState& state() const { return state_; }

  // The revenue-cycle claims (see above).
  QCoro::Task<> loadRcmClaims();
  // Drops message; nothing else changes.
  void clearMessages();

  // --- the housekeeping board's and the theatre board's operations ---
  // (declared here by their areas; see the header comment)

  // The theatre board (hospital_operations_ot_board.cpp).
  //   loadOtBoard     isLoading, message cleared. Offline with a board under
  //                   "ot_board_cache": that board, no request. Otherwise GET
  //                   "hospital/ot-board/": a "success" whose "data" is a
  //                   board (a map whose "rooms" and "active_cases", when
  //                   present, are lists; rows that are not maps are left
  //                   out) is cached and becomes otBoard; another status
  //                   leaves board and cache; a failed request, or a "data"
  //                   that is no board, shows the cached board (the board
  //                   held stays when none).
  //   recordMilestone POST {"milestone", "offline_id"} to
  //                   "hospital/surgery/milestone/<caseId>/" (sendOrQueue,
  //                   priority 90: offline or unanswered it is queued). Sent,
  //                   message becomes "Intra-op milestone recorded." and the
  //                   board is loaded again; queued, message is the shared
  //                   queued text (write_texts::queued). A refusal
  //                   keeps nothing and answers the text to show (none
  //                   otherwise). While it runs, isRecordingMilestone is true
  //                   for the pair and a second call for it does nothing.
  QCoro::Task<> loadOtBoard();
  QCoro::Task<std::optional<Bilingual>> recordMilestone(qint64 caseId, QString milestone);
  bool isRecordingMilestone(qint64 caseId, const QString& milestone) const;

  // The housekeeping board (hospital_operations_housekeeping.cpp).
  //   loadHousekeeping         isLoading, message cleared. Offline: the tasks
  //                            under "housekeeping_tasks_cache" (empty when
  //                            none). Online: GET "hospital/housekeeping/"; a
  //                            "success" whose "data" is a list (none: empty;
  //                            rows that are not maps left out) is cached and
  //                            shown; anything else shows the cached tasks.
  //   completeHousekeepingTask takes the task off the list and the cache at
  //                            once, then POSTs {"task_id", "offline_id"} to
  //                            "hospital/housekeeping/<id>/complete/"
  //                            (sendOrQueue, priority 90). Posted: message
  //                            "Bed sanitized and ready for admission." and
  //                            the tasks loaded again; queued: the shared
  //                            queued text. A refusal puts the task back in
  //                            list and cache and answers the text to show.
  QCoro::Task<> loadHousekeeping();
  QCoro::Task<std::optional<Bilingual>> completeHousekeepingTask(qint64 taskId);

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::HospitalOperationsState& state);

 private:
  void setState(HospitalOperationsState next);
  // The cache box (opened on first use, kept open). Throws when it cannot be
  // opened.
  JsonBox cacheBox() const;
  // cacheBox(), or none (logged with `what`) when it cannot be opened. A
  // load opens it before its request, so a reply is stored for the facility
  // it was asked for.
  std::optional<JsonBox> openCacheForLoad(const QString& what) const;
  // Puts `value` under `key` when there is a box; a failure is logged with
  // `what` and otherwise ignored (the screen still shows the reply).
  static void storeInCache(std::optional<JsonBox>& box, const QString& key, const Json& value,
                           const QString& what);
  // The claim maps under "rcm_claims_cache" (empty when none); none when the
  // box cannot be read.
  std::optional<std::vector<Json>> cachedClaims(const std::optional<JsonBox>& box) const;
  // The session ended: the state starts over, replies on their way are dropped.
  void resetForEndedSession();

  Dependencies deps_;
  HospitalOperationsState state_;
  // The theatre board's milestones being written (case, milestone key).
  std::set<std::pair<qint64, QString>> milestonesOnTheWay_;
  // Counts ended sessions: a reply asked for in an earlier one is dropped.
  quint64 sessionGeneration_ = 0;
  QMetaObject::Connection sessionEvents_;
};

// The holder of the hospital operations notifier (see above).
LifelongNotifierHolder<HospitalOperationsNotifier>& hospitalOperationsProvider();

}  // namespace hc
