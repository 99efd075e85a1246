#pragma once
// The sync engine: the outbox of server writes that could not be delivered,
// and the push that delivers them.
//
// Repositories hand a write to the outbox when they cannot deliver it (offline,
// the call failed, the reply was not "success"):
//
//   Json payload{{"patient_id", id}, {"chief_complaint", text}};
//   try {
//     co_await engine->queueOfflineMutation("appointments/", "POST", payload, 90);
//     // payload["offline_id"] now names the write; show the offline-saved notice
//   } catch (const OutboxWriteError& e) {
//     // nothing was kept: show e.userMessage() instead
//   }
//
// Priorities used by the call sites, higher pushed first: 50 administrative
// writes, 90 clinical and front-desk writes, 100 admissions, dispensing,
// account creation and other writes that others wait for. A write still
// never overtakes an older write to the same endpoint, nor the write of a
// record created offline that it names (inPushOrder, sync_queue_record.h).
//
// Each queued write is one SyncQueueRecord in "sync_queue_records", stamped
// with the session's tenant and user. flushOutbox() sends the JSON writes in
// one batch to "sync/push/" and each write with files on its own to its own
// endpoint. Each mutation of the batch names the endpoint and method of its
// direct request ("endpoint", "method"), so that the server applies it to the
// record its path names; a patient insert names "sync/push/". It settles each by the server's
// answer: delivered (removed), retried later, logged as a conflict, or set aside in
// "dead_letter_queue". A record leaves the outbox only once it is delivered or its audit entries
// are stored.
//
// Tenants and users: a record is pushed only while the session's tenant (the
// one the request headers carry) is the record's own, and a record queued
// without a tenant only while the session has none; records of another tenant
// wait until that tenant signs in again. Within a tenant a record goes only
// under the user who queued it (a record stamped with no user, from before
// writes carried their author, goes under any user of its tenant): another
// user's writes wait for their author's next sign-in, since the server takes
// whoever signs the push for the author. A session signed in offline pushes
// nothing but registrations. The delta pull writes into the boxes of the
// tenant it was asked for.
//
// Accounts registered on this machine ("auth/register/") are no part of any
// session: each goes on its own to the registration endpoint, without the
// session's token or tenant. Once the server has answered, the record leaves
// the outbox (its password with it): delivered, or refused and set aside in
// "dead_letter_queue" without the password. When it is accepted, the writes
// its local session queued (stamped with the registration's "offline_id" as
// tenant) take the tenant ("clinic_id") and user ("id") of the reply's
// "user_profile"; the pairing is kept in "sync_metadata", so writes queued
// under the temporary tenant later (a later offline sign-in) take them too.
//
// Authentication: when the server refuses a push with 401 or 403 (also after
// a failed token refresh, and a redirect, which the client reports as 400),
// the records stay as they are and the push stops; they go after the next
// sign-in.
//
// Retries: only answers the server really gave count toward a record's retry
// limit. When a push gets no answer (no connection, refused, name resolution,
// TLS, time-out) or an answer that says "try later" (429, 502, 503, 504), the
// records stay as they are, the push stops and the engine backs off: pushes
// wait 5 s, then 10 s, 20 s ... up to 5 minutes (on the engine's clock), and
// a push runs by itself when the wait ends (also when the timer fires a
// little early: the rest is waited out, never skipped). A push the server answered, and
// every network change, end the back-off (resetBackoff()).
//
// Records set aside during a push are announced once per push
// (changesSetAside); the dead-letter box keeps them.
//
// One push at a time: a flush requested while one runs returns at once, and
// one more push follows the running one when it ends (a write queued, or a
// session signed in, after the running push listed the outbox goes then).
//
// Held writes: a write that is also being sent directly is queued held
// (queueHeldMutation) before its request leaves, so that it is kept should
// the request go unanswered or the application end meanwhile. No push sends
// it while it is held; settleHeldMutation tells how the request ended:
// answered (posted or refused), the record is dropped, since the server has
// decided about the write; unanswered, it is released and pushed like any
// other. The hold lasts only in this process: after a restart the record goes
// with the next push (the server may or may not have it; the write's
// "offline_id" makes a second copy harmless). So one write goes one way.
//
// The engine is held by std::shared_ptr (the service locator holds the
// application's); a running push keeps it alive. Main thread only.

#include "core/bilingual.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/sync_queue_record.h"
#include "core/uuid.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace hc {

class ApiClient;
class ApiClientError;
class SessionManager;

// An enqueue that did not keep the write: nothing of it waits in the outbox
// (the caller must not report it as saved). what() is the technical reason;
// the error mapper shows userMessage().
class OutboxWriteError : public UserFacingError {
 public:
  using UserFacingError::UserFacingError;
};

// What an enqueue stored.
struct QueuedMutation {
  QString mutationId;
  QString offlineId;
};

// How the direct request of a held write ended (SyncEngine::settleHeldMutation).
enum class HeldWriteEnd {
  posted,      // the server took it
  refused,     // the server turned it down
  unanswered,  // no answer, or "try later": the outbox delivers it
};

// Form field name -> local file path, in order.
using FormFiles = std::vector<std::pair<QString, QString>>;

// Whom a push goes for: the signed-in session's tenant and user, and whether
// its token is an offline sign-in's (which the server never knows).
struct PushSession {
  std::optional<QString> tenant;
  std::optional<QString> user;
  bool offline = false;
  bool operator==(const PushSession&) const = default;
};

// The writes in the outbox as the signed-in session sees them: its own (and
// the registrations, which go without a session), and those of its tenant
// that wait for another user's sign-in. Another tenant's are in neither.
struct WaitingWrites {
  int own = 0;
  int otherUsers = 0;
  bool operator==(const WaitingWrites&) const = default;
};

class SyncEngine : public QObject, public std::enable_shared_from_this<SyncEngine> {
  Q_OBJECT
 public:
  // True when the device has no network now (the connectivity check).
  using OfflineCheck = std::function<bool()>;

  SyncEngine(std::shared_ptr<ApiClient> client, std::shared_ptr<OutboxBoxes> boxes,
             SessionManager& session, Clock& clock = appClock(),
             UuidGenerator uuids = defaultUuidGenerator(), OfflineCheck offline = {},
             QObject* parent = nullptr);
  ~SyncEngine() override;

  // --- queueing ---

  // Queues a JSON write. `payload` gets its "offline_id" at once (the one it
  // has, as text, else a new UUID), before the call first waits. Stores the
  // record, writes the optimistic local copy and starts a push without waiting
  // for it. A failure is reported ("Failed to queue offline action") and then
  // thrown as OutboxWriteError; no push is started then.
  QCoro::Task<QueuedMutation> queueOfflineMutation(QString endpoint, QString method, Json& payload,
                                                   int priority);

  // Queues a JSON write that is about to be sent directly, held back from
  // pushes until settleHeldMutation (see above). Stored as
  // queueOfflineMutation stores it, but no optimistic local copy is written
  // (the caller keeps its own) and no push is started. Failures as
  // queueOfflineMutation's.
  QCoro::Task<QueuedMutation> queueHeldMutation(QString endpoint, QString method, Json& payload,
                                                int priority);

  // Ends the hold of `mutationId`: posted or refused, the record leaves the
  // outbox (no dead-letter entry, nothing announced); unanswered, it is
  // released and a push starts (after the running one, if one runs). False
  // when it was not held or the record could not be removed (reported; it is
  // then released, and its "offline_id" keeps a second delivery harmless).
  // Never throws.
  QCoro::Task<bool> settleHeldMutation(QString mutationId, HeldWriteEnd end);

  // Whether `mutationId` is held now.
  bool isHeld(const QString& mutationId) const { return held_.contains(mutationId); }

  // Queues a write with files: each file is copied into the buffer folder and
  // the record names the copies; the copies and their folder entries are on
  // disk before the record is stored (OutboxBoxes::keepBufferedCopy), so a
  // power cut cannot keep the record without them. Every file must exist: a missing one fails
  // the call with an OutboxWriteError naming it, before anything is copied.
  // Copies already made are removed again when a later step fails. Otherwise
  // as queueOfflineMutation ("Failed to queue multipart action").
  QCoro::Task<QueuedMutation> queueOfflineMultipartMutation(QString endpoint, QString method,
                                                            Json& fields, FormFiles files,
                                                            int priority);

  // Queues a patient created on this machine for "sync/push/" (priority 90,
  // the bare patient map as payload) and starts a push. Returns the new
  // mutation id. Failures reach the caller as they are.
  QCoro::Task<QString> queuePatientInsert(Json patient, QString patientId);

  // The "patient_id" of every patient insert still in the outbox (not yet
  // delivered, nor set aside). Store failures reach the caller.
  QCoro::Task<QSet<QString>> queuedPatientInserts();

  // Writes the placeholder that lists show until the server has the write: a
  // patient row at the front of the cached "patients" list for a POST to a
  // "patients" endpoint, a consultation for a POST to an "appointments"
  // endpoint. Only for the method given exactly as "POST". Never fails.
  QCoro::Task<> applyOptimisticLocalCopy(QString endpoint, QString method, Json payload);

  // --- pushing ---

  // Pushes the outbox (see above), then runs the delta pull. Never fails:
  // failures outside single records are reported ("Sync flush exception").
  QCoro::Task<> flushOutbox();

  // Stores the conflict entry of `record` and then sets the record aside.
  // True when both entries were stored (the record has left the outbox).
  QCoro::Task<bool> logConflict(SyncQueueRecordPtr record, Json serverResponse);

  // Moves `record` into "dead_letter_queue" with `reason`. True when the
  // dead-letter entry is stored and the record removed from the outbox.
  QCoro::Task<bool> quarantineMutation(SyncQueueRecordPtr record, QString reason);

  // Pulls the server's changes since the last watermark into the local record
  // boxes (core/offline/delta_pull.h); the end of every push. Never fails.
  virtual QCoro::Task<> pullDelta();

  // --- triggers ---

  // Subscribes the engine to the connectivity stream: every list the watcher
  // delivers goes to onNetworkRestored(). Lasts as long as the engine; a
  // second call does nothing.
  void start();

  // A new list of connection kinds: when it holds no "none", logs "Active
  // network restored. Initiating delta-pull and outbox flush...", awaits a
  // delta pull and then a push (which ends with a pull of its own). Every
  // such list triggers, also a change from one network to another. Never fails.
  QCoro::Task<> onNetworkRestored(QStringList kinds);

  // --- back-off ---

  // Ends the back-off: the next trigger pushes at once. The engine calls it
  // when the server answers a push and on every network change; whatever
  // else learns that the server is reachable again may call it too.
  void resetBackoff();
  // Whether pushes wait now; until when (epoch milliseconds on the clock).
  bool isBackingOff() const;
  std::optional<std::int64_t> backoffUntilMs() const { return backoffUntilMs_; }

  bool isSyncing() const { return syncing_; }
  OutboxBoxes& boxes() const { return *boxes_; }

  // The writes waiting in the outbox now (not those set aside, nor those
  // held while their request runs), counted for the signed-in session
  // (WaitingWrites). Store failures reach the caller.
  QCoro::Task<WaitingWrites> waitingWrites();

 Q_SIGNALS:
  // At the end of a push that set records aside in "dead_letter_queue"
  // (given up, refused for good, conflicts, refused registrations), once, with
  // their number.
  void changesSetAside(int count);
  // A push was asked for (every queued write asks), started or ended: the
  // number of waiting writes may have changed (connection_status.h counts
  // them again).
  void outboxActivity();

 private:
  enum class Outcome { goOn, stop };

  QCoro::Task<> pushOutbox();
  QCoro::Task<Outcome> pushBatch(std::vector<SyncQueueRecordPtr> batch, Json mutations);
  QCoro::Task<Outcome> pushMultipart(SyncQueueRecordPtr record);
  QCoro::Task<Outcome> pushRegistration(SyncQueueRecordPtr record);
  // The server gave no answer, or asked to try later: wait before the next push.
  void backOff(const QString& what);
  // Ends the wait after `delay`; a timer that fires early waits out the rest
  // once more (`last`), and then the push goes.
  void scheduleBackoffEnd(std::chrono::milliseconds delay, bool last);
  // quarantineMutation without counting the record as set aside by a push.
  QCoro::Task<bool> moveToDeadLetters(SyncQueueRecordPtr record, QString reason);
  QCoro::Task<> settleResult(const SyncQueueRecordPtr& record, const Json& result,
                             std::vector<SyncQueueRecordPtr>& delivered);
  QCoro::Task<> settleBatchFailure(const std::vector<SyncQueueRecordPtr>& batch,
                                   const ApiClientError& error,
                                   std::vector<SyncQueueRecordPtr>& delivered);
  // The tenant that requests carry now: the session's, else its sign-in copy.
  QCoro::Task<std::optional<QString>> requestTenant();
  QCoro::Task<PushSession> pushSession();
  // The accounts created offline and accepted since (kept in "sync_metadata").
  QCoro::Task<Json> confirmedAccounts();
  // Keeps the pairing and re-stamps the records of `temporaryTenant`.
  QCoro::Task<> confirmOfflineAccount(QString temporaryTenant, std::optional<QString> tenant,
                                      std::optional<QString> user);
  QCoro::Task<OutboxBox> recordsBox();
  // A record given its fields and the next mutation stamp.
  SyncQueueRecordPtr newRecord(QString id, const QString& endpoint, const QString& method,
                               QString payloadText, int priority,
                               const std::optional<QString>& tenant,
                               const std::optional<QString>& user, QString offlineId) const;
  // The record stored by queueOfflineMutation and queueHeldMutation.
  QCoro::Task<QueuedMutation> storeMutation(QString endpoint, QString method, Json& payload,
                                            int priority, bool held);
  void deleteDelivered(const OutboxBox& box, const std::vector<SyncQueueRecordPtr>& delivered);
  std::int64_t nowUs() const;

  std::shared_ptr<ApiClient> client_;
  std::shared_ptr<OutboxBoxes> boxes_;
  SessionManager& session_;
  Clock& clock_;
  UuidGenerator uuids_;
  OfflineCheck offline_;
  bool syncing_ = false;
  bool flushAgain_ = false;  // a push was asked for while one ran
  bool started_ = false;
  int setAside_ = 0;  // records set aside during the running push
  int backoffStep_ = 0;
  std::optional<std::int64_t> backoffUntilMs_;
  std::optional<Clock::TimerId> backoffTimer_;
  QSet<QString> held_;  // mutation ids held while their direct request runs
};

// The endpoint of account registrations, and whether `endpoint` is it.
inline const QString kRegistrationEndpoint = QStringLiteral("auth/register/");
bool isRegistrationEndpoint(const QString& endpoint);
// Whether `record` is an account registered on this machine.
bool isQueuedRegistration(const SyncQueueRecord& record);
// The dead-letter reason of a registration the server refused: this text
// followed by the server's message.
inline const QString kRegistrationRefusedReason = QStringLiteral("Registration refused: ");

// A microsecond stamp for mutation ids and buffered file names: the clock's
// time in microseconds, made strictly greater than every stamp handed out
// before in this process.
std::int64_t nextMutationStamp(const Clock& clock);

// "<stamp>_<hash of the endpoint>" (the hash is the 32-bit FNV-1a of the
// endpoint's UTF-8 bytes, in decimal).
QString mutationIdFor(std::int64_t stamp, const QString& endpoint);

}  // namespace hc
