#pragma once
// The front desk's notifier: one for the whole application
// (receptionProvider(), reception_provider.h), holding the one
// ReceptionState (reception_state.h) and offering every operation of the
// desk.
//
//   ReceptionNotifier& desk = receptionProvider().notifier();
//   connect(&desk, &ReceptionNotifier::stateChanged, this, &FrontDeskScreen::render);
//   runAfterFirstFrame(this, [&desk] { launch([&desk] { return desk.initialize(); }); });
//
// Who uses what:
// - the front desk screen: initialize() once per opening (it also starts the
//   local-network hub, core/hub/lan_hub.h), selectDoctorFilter(), the row
//   actions checkInPatient() and updateAppointmentStatus(), the till's
//   openShift() and closeShift(); every change of a tab or dialog of its own
//   ends with refreshAll();
// - registration and search (the register tab, quick add, the inpatient
//   quick admission): registerPatient() and searchPatients(), reading
//   isLoading, isSearching and searchResults;
// - the waiting-room display: a QueueDisplayHub over this notifier
//   (QueueDisplayHost: refreshAll() online, applyHubQueue() for the queue
//   the hub served);
// - finance's collection dialogs: pendingTasks and refreshAll().
//
// Writes answer their outcome (core/offline/write_outcome.h): posted,
// queued (kept in the outbox) or refused (outcome.message(arabic) says why,
// the server's own message for a refusal). The state's error is set as well,
// in the interface language of the moment, but the next change drops it
// (reception_state.h): judge an operation by its outcome. Loads never fail
// to their caller; each one, when its answer arrives, copies the state of
// that moment and replaces only its own fields, so loads that end in any
// order never undo one another.
//
// Nothing changes after dispose() (the destructor runs it; it also stops the
// hub), nor for a reply asked for before the session ended: a sign-out
// empties the state, so that nothing of one facility is shown to the next
// user. Main thread only.

#include "core/hub/lan_hub_client.h"
#include "core/json.h"
#include "core/offline/write_outcome.h"
#include "features/reception/state/reception_state.h"

#include <QMetaObject>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace hc {

class PatientLocalRepository;
class ReceptionRepository;
class SessionManager;

class ReceptionNotifier : public QObject, public QueueDisplayHost {
  Q_OBJECT
 public:
  struct Dependencies {
    std::shared_ptr<ReceptionRepository> repository;
    std::shared_ptr<PatientLocalRepository> patients;
    // Its sign-out events empty the state; none: never. Must outlive the
    // notifier.
    SessionManager* session = nullptr;
    // Start and stop the local-network hub; LanHub::instance()'s when empty.
    std::function<QCoro::Task<>()> startHub = {};
    std::function<void()> stopHub = {};
  };

  // Starts with the initial state and loads nothing.
  explicit ReceptionNotifier(Dependencies deps, QObject* parent = nullptr);
  ~ReceptionNotifier() override;

  const ReceptionState& state() const { return state_; }

  // The desk's first load: isLoading; starts the hub and waits for it (a
  // failure is reported by the hub and ignored); then the live queue, the
  // doctors, the pending tasks and the active shift together; isLoading
  // cleared once all four have ended.
  QCoro::Task<> initialize();

  // The live queue, the pending tasks and the active shift together, then
  // the registrations still queued; ends when all have. Leaves isLoading
  // alone. Never fails.
  QCoro::Task<> refreshAll() override;

  // The queue a hub served (the waiting-room display's fetch): its rows and
  // total replace current, waiting and total.
  void applyHubQueue(const Json& currentRows, const Json& waitingRows, long long total) override;

  // The queue by the road of ReceptionRepository::loadLiveQueue with the
  // doctor filter. A failure, a total that is no JSON integer included, is
  // reported under "Failed to load queue" and keeps the queue shown.
  QCoro::Task<> loadLiveQueue();
  // pendingTasks = the tasks (none offline or on a failure).
  QCoro::Task<> loadPendingTasks();
  // The open shift replaces activeShift; an answer without one (a success
  // without a shift, or a refusal) empties it; without an answer it stays.
  QCoro::Task<> loadActiveShift();
  // doctors = the catalogue, or the stored one.
  QCoro::Task<> loadDoctors();

  // Online only. Posted: activeShift = the new shift. Refused: error set,
  // activeShift unchanged.
  QCoro::Task<WriteOutcome> openShift(double startingCash);
  // Online only. Posted: activeShift emptied. Refused: error set.
  QCoro::Task<WriteOutcome> closeShift(qint64 shiftId, QString notes, double countedCash);
  // A pending task collected at the till (finance's quick collect), online
  // only: ReceptionRepository::resolveTask. Posted: refreshAll() has ended
  // when it answers, so the task has left pendingTasks. Refused: error set,
  // nothing reloaded; the caller shows outcome.message(arabic) as well.
  QCoro::Task<WriteOutcome> resolveTask(qint64 taskId, Json payload);

  // Registers a patient in the local patient store and queues its insert
  // (priority 90). `form` holds "full_name" and "phone" (required texts, not
  // blank), "gender" (text; "M" when absent) and optionally "age" (its text
  // read as a whole number, else no age), "national_id", "address" and
  // "governorate" (their text forms). isLoading while it runs. Kept: the
  // new patient's row ({"id", "patient_id", "full_name", "phone",
  // "gender"}) goes first in searchResults, before the rows shown, and the
  // outcome is queued with that row as its reply. Not kept (a missing name
  // or phone, the store or the outbox failing): refused, error set,
  // searchResults unchanged.
  QCoro::Task<WriteOutcome> registerPatient(Json form);

  // A trimmed query under 2 characters empties searchResults without
  // reading the store. Otherwise isSearching while the local patient store
  // is searched (full name, phone and national id, ignoring case; never the
  // server); searchResults = the rows in the store's order. A failure only
  // clears isSearching.
  QCoro::Task<> searchPatients(QString query);

  // queuedPatientIds = the registrations still in the outbox (sorted). A
  // registration, a search that reads the store and refreshAll() run it; a
  // failure keeps the last list. Never fails.
  QCoro::Task<> loadQueuedPatients();

  // Online: posted to the server. Offline: queued (priority 90) with
  // {"queue_number": 0, "offline": true}. Kept either way: refreshAll().
  // An online failure is refused (not queued, no refresh) and sets error.
  QCoro::Task<WriteOutcome> checkInPatient(qint64 appointmentId);
  // As checkInPatient, for a status ("waiting", "with_doctor", ...).
  QCoro::Task<WriteOutcome> updateAppointmentStatus(qint64 appointmentId, QString status);

  // Nothing when `doctorId` is the filter already. Otherwise sets the
  // filter (none empties it) and isLoading in one change, then refreshAll(),
  // then clears isLoading.
  QCoro::Task<> selectDoctorFilter(std::optional<qint64> doctorId);

  // Stops the hub and every later change. The destructor runs it.
  void dispose();

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::ReceptionState& state);

 private:
  void setState(ReceptionState next);
  // The outcome's error text into the state, unless it was kept.
  void noteRefusal(const WriteOutcome& outcome);
  // Whether a reply asked for in `generation` may still change the state.
  bool accepts(quint64 generation) const { return !disposed_ && generation == generation_; }
  void resetOnSignOut();

  Dependencies deps_;
  ReceptionState state_;
  QMetaObject::Connection sessionEvents_;
  // Counts ended sessions: a reply asked for in an earlier one is dropped.
  quint64 generation_ = 0;
  bool disposed_ = false;
  bool hubStarted_ = false;  // initialize() ran: dispose() stops the hub
  quint64 queuedReads_ = 0;  // numbers loadQueuedPatients' reads
};

}  // namespace hc
