/*
 * Carries out the front desk's operations: it reads and writes through the repository and the
 * local patient store and turns the answers into new states. Loads and writes follow one pattern:
 * they hold a QPointer to the notifier, note generation_ before waiting, and afterwards touch the
 * state only if the notifier still lives and accepts() agrees. That keeps an answer from an ended
 * session, or one arriving after dispose(), out of the state. Each change passes through
 * setState(), which stores it and then signals it. Writes hand their outcome to the caller even
 * when the state may no longer change.
 */
#include "features/reception/state/reception_notifier.h"

#include "core/app_logger.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/hub/lan_hub.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/offline/patient_local_repository.h"
#include "core/offline/write_report.h"
#include "core/session_manager.h"
#include "features/reception/data/front_desk_rows.h"
#include "features/reception/data/reception_repository.h"

#include <QPointer>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kNameAndPhoneRequired{
    u"الاسم الكامل ورقم الهاتف مطلوبان لتسجيل المريض."_s,
    u"The full name and the phone number are required to register a patient."_s};

// A required text of the registration form: a JSON text that is not blank.
QString requiredText(const Json& form, std::string_view key) {
  const Json& value = member(form, key);
  // A value of another JSON type is refused too: the number 123 fails as a phone, the text "123"
  // passes.
  if (!value.is_string() || fromStd(value.get<std::string>()).trimmed().isEmpty()) {
    throw UserFacingError("The registration has no " + std::string(key), kNameAndPhoneRequired);
  }
  // Trimming serves only the check above: " Ali " is returned with its spaces.
  return fromStd(value.get<std::string>());
}

// Only the name and the phone can be refused here; the gender falls back to "M", and the age stays
// a text at this stage.
PatientRegistration registrationOf(const Json& form) {
  PatientRegistration r;
  r.fullName = requiredText(form, "full_name");
  r.phone = requiredText(form, "phone");
  r.gender = textOr(form, "gender", u"M"_s);
  r.age = optionalText(form, "age");
  r.nationalId = optionalText(form, "national_id");
  r.address = optionalText(form, "address");
  r.governorate = optionalText(form, "governorate");
  return r;
}

// The day's total of a queue, which must be a JSON integer.
qint64 queueTotal(const Json& total) {
  // 12 passes, while "12" and 12.0 throw; loadLiveQueue() catches that and keeps the queue it
  // shows.
  if (!total.is_number_integer()) throw FormatError("The queue's total is not an integer.");
  return total.get<qint64>();
}

}  // namespace

ReceptionNotifier::ReceptionNotifier(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
  // Empty functions are filled in here, so that initialize() and dispose() can call them without a
  // check; the hub's instance is looked up only when one of them runs.
  if (!deps_.startHub) deps_.startHub = [] { return LanHub::instance().start(); };
  if (!deps_.stopHub) deps_.stopHub = [] { LanHub::instance().stop(); };
  if (deps_.session) {
    sessionEvents_ = connect(deps_.session, &SessionManager::sessionEvent, this, [this](bool out) {
      if (out) resetOnSignOut();
    });
  }
}

// Runs while deps_ still exists, which dispose() needs for stopHub; after an explicit dispose() it
// does nothing more.
ReceptionNotifier::~ReceptionNotifier() {
  dispose();
}

void ReceptionNotifier::dispose() {
  if (disposed_) return;
  disposed_ = true;
  // resetOnSignOut() does not look at disposed_, so cutting the connection is what keeps a later
  // sign-out from changing the state.
  disconnect(sessionEvents_);
  if (hubStarted_) deps_.stopHub();
}

// state_ is replaced before the signal, so a slot that reads state() finds the state it was
// passed.
void ReceptionNotifier::setState(ReceptionState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

void ReceptionNotifier::resetOnSignOut() {
  // Counted before the signal, so that a load which a slot starts on seeing the empty state
  // belongs to the new session. Example: a load begun at generation 3 finds 4 when its answer
  // arrives and is dropped.
  ++generation_;
  setState(ReceptionState{});
}

// An outcome without an error text changes nothing and fires no signal.
void ReceptionNotifier::noteRefusal(const WriteOutcome& outcome) {
  if (const std::optional<QString> error = reportWrite(outcome, {}, isArabicUi()).error())
    setState(state_.copyWith({.error = error}));
}

QCoro::Task<> ReceptionNotifier::initialize() {
  QPointer<ReceptionNotifier> self(this);
  if (disposed_) co_return;
  const quint64 generation = generation_;
  setState(state_.copyWith({.isLoading = true}));
  // Set before the wait, so that a dispose() while the hub is still starting stops it too.
  hubStarted_ = true;
  try {
    co_await deps_.startHub();
  } catch (...) {
    logWarning(u"[ReceptionNotifier] The local hub did not start"_s, std::current_exception());
  }
  if (!self || !accepts(generation)) co_return;
  // A QCoro task starts running as soon as it is created, so the four loads are under way
  // together; the awaits below only wait until all have ended.
  QCoro::Task<> queue = loadLiveQueue();
  QCoro::Task<> doctors = loadDoctors();
  QCoro::Task<> tasks = loadPendingTasks();
  QCoro::Task<> shift = loadActiveShift();
  co_await std::move(queue);
  co_await std::move(doctors);
  co_await std::move(tasks);
  co_await std::move(shift);
  // After a sign-out isLoading needs no clearing: the emptied state already has it false.
  if (!self || !accepts(generation)) co_return;
  setState(state_.copyWith({.isLoading = false}));
}

// Takes no generation of its own, since each load notes and checks one itself.
QCoro::Task<> ReceptionNotifier::refreshAll() {
  QPointer<ReceptionNotifier> self(this);
  QCoro::Task<> queue = loadLiveQueue();
  QCoro::Task<> tasks = loadPendingTasks();
  QCoro::Task<> shift = loadActiveShift();
  co_await std::move(queue);
  co_await std::move(tasks);
  co_await std::move(shift);
  // A refresh nobody awaits outlives a notifier deleted meanwhile.
  if (!self) co_return;
  co_await loadQueuedPatients();
}

QCoro::Task<> ReceptionNotifier::loadQueuedPatients() {
  QPointer<ReceptionNotifier> self(this);
  if (disposed_ || !deps_.patients) co_return;
  const quint64 generation = generation_;
  // With reads 4 and 5 under way queuedReads_ is 5, so read 4 is dropped even when it ends last.
  const quint64 read = ++queuedReads_;
  const std::shared_ptr<PatientLocalRepository> patients = deps_.patients;
  std::optional<QSet<QString>> queued;
  try {
    queued = co_await patients->queuedRegistrations();
  } catch (...) {
    logWarning(u"[ReceptionNotifier] Reading the queued registrations failed"_s,
               std::current_exception());
  }
  // Only the newest read counts: an older one may predate a registration.
  if (!self || !accepts(generation) || !queued || read != queuedReads_) co_return;
  // A QSet has no fixed order; without the sort, the same registrations could compare as different
  // below.
  std::vector<QString> ids(queued->begin(), queued->end());
  std::sort(ids.begin(), ids.end());
  // An unchanged list is left alone: a copy would fire a needless signal and also drop the error
  // text.
  if (ids != state_.queuedPatientIds)
    setState(state_.copyWith({.queuedPatientIds = std::move(ids)}));
}

void ReceptionNotifier::applyHubQueue(const Json& currentRows, const Json& waitingRows,
                                      long long total) {
  // The rows arrive with the call and nothing is awaited, so there is no generation to compare. A
  // value that is not an array is passed on as a null JSON value.
  if (disposed_) return;
  std::vector<QueueEntry> current =
      queueRowsFromJson(currentRows.is_array() ? currentRows : Json());
  std::vector<QueueEntry> waiting =
      queueRowsFromJson(waitingRows.is_array() ? waitingRows : Json());
  setState(state_.copyWith({.waiting = std::move(waiting),
                            .current = std::move(current),
                            .total = static_cast<qint64>(total)}));
}

QCoro::Task<> ReceptionNotifier::loadLiveQueue() {
  QPointer<ReceptionNotifier> self(this);
  if (disposed_) co_return;
  const quint64 generation = generation_;
  // The coroutine's own share keeps the repository alive during the request, even if the notifier
  // is deleted meanwhile.
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  const std::optional<qint64> doctor = state_.selectedDoctorId;
  std::exception_ptr failure;
  try {
    LiveQueue queue = co_await repository->loadLiveQueue(doctor);
    if (!self || !accepts(generation)) co_return;
    // Checked before setState(), so that a bad total leaves the rows as they were and not only the
    // number.
    const qint64 total = queueTotal(queue.total);
    setState(state_.copyWith({.waiting = std::move(queue.waiting),
                              .current = std::move(queue.current),
                              .total = total}));
  } catch (...) {
    failure = std::current_exception();
  }
  // A catch block cannot co_await, so the exception is carried out to here. Only the success path
  // asks accepts(), so a failure is reported after a sign-out as well.
  if (failure) co_await reportError(u"Failed to load queue"_s, failure);
}

QCoro::Task<> ReceptionNotifier::loadPendingTasks() {
  QPointer<ReceptionNotifier> self(this);
  if (disposed_) co_return;
  const quint64 generation = generation_;
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  std::vector<Json> tasks = co_await repository->loadPendingTasks();
  if (!self || !accepts(generation)) co_return;
  setState(state_.copyWith({.pendingTasks = std::move(tasks)}));
}

QCoro::Task<> ReceptionNotifier::loadActiveShift() {
  QPointer<ReceptionNotifier> self(this);
  if (disposed_) co_return;
  const quint64 generation = generation_;
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  ShiftLookup lookup = co_await repository->loadActiveShift();
  // Without an answer nothing is known about the shift, so the one shown stays.
  if (!self || !accepts(generation) || !lookup.answered) co_return;
  if (lookup.shift) {
    setState(state_.copyWith({.activeShift = std::move(lookup.shift)}));
  } else {
    // An absent value means "keep" to copyWith(), so emptying the shift takes the flag.
    setState(state_.copyWith({.clearActiveShift = true}));
  }
}

QCoro::Task<> ReceptionNotifier::loadDoctors() {
  QPointer<ReceptionNotifier> self(this);
  if (disposed_) co_return;
  const quint64 generation = generation_;
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  std::vector<Json> doctors = co_await repository->loadDoctors();
  if (!self || !accepts(generation)) co_return;
  setState(state_.copyWith({.doctors = std::move(doctors)}));
}

// The request goes out whatever disposed_ says; only the change of state after the reply depends
// on it. The other writes to the repository do the same.
QCoro::Task<WriteOutcome> ReceptionNotifier::openShift(double startingCash) {
  QPointer<ReceptionNotifier> self(this);
  const quint64 generation = generation_;
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  WriteOutcome outcome = co_await repository->openShift(startingCash);
  if (!self || !accepts(generation)) co_return outcome;
  if (outcome.isPosted()) {
    // The reply as a whole is taken as the open shift.
    setState(state_.copyWith({.activeShift = outcome.reply}));
  } else {
    noteRefusal(outcome);
  }
  co_return outcome;
}

QCoro::Task<WriteOutcome> ReceptionNotifier::closeShift(qint64 shiftId, QString notes,
                                                        double countedCash) {
  QPointer<ReceptionNotifier> self(this);
  const quint64 generation = generation_;
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  WriteOutcome outcome = co_await repository->closeShift(shiftId, std::move(notes), countedCash);
  if (!self || !accepts(generation)) co_return outcome;
  if (outcome.isPosted()) {
    setState(state_.copyWith({.clearActiveShift = true}));
  } else {
    noteRefusal(outcome);
  }
  co_return outcome;
}

QCoro::Task<WriteOutcome> ReceptionNotifier::resolveTask(qint64 taskId, Json payload) {
  QPointer<ReceptionNotifier> self(this);
  const quint64 generation = generation_;
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  WriteOutcome outcome = co_await repository->resolveTask(taskId, std::move(payload));
  if (!self || !accepts(generation)) co_return outcome;
  if (outcome.isPosted()) {
    co_await refreshAll();
  } else {
    noteRefusal(outcome);
  }
  co_return outcome;
}

QCoro::Task<WriteOutcome> ReceptionNotifier::registerPatient(Json form) {
  QPointer<ReceptionNotifier> self(this);
  const quint64 generation = generation_;
  const std::shared_ptr<PatientLocalRepository> patients = deps_.patients;
  if (!disposed_) setState(state_.copyWith({.isLoading = true}));
  std::exception_ptr failure;
  PatientRecord saved;
  try {
    // The form is checked inside the try, so a blank name and a failing store leave by the same
    // path.
    saved = co_await patients->registerPatient(registrationDraft(registrationOf(form)));
  } catch (...) {
    failure = std::current_exception();
  }
  // Built from the failure, if any; without one, the block below sets the status and fills in the
  // rest.
  WriteOutcome outcome = failedWrite(failure);
  if (!failure) {
    outcome.status = WriteStatus::queued;
    outcome.offlineId = saved.patientId;
    outcome.queued.offlineId = saved.patientId;
    outcome.reply = registeredPatientRow(saved);
  }
  // The patient may already be stored by now, so the outcome is returned even when the session has
  // ended.
  if (!self || !accepts(generation)) co_return outcome;
  if (failure) {
    setState(state_.copyWith(
        {.isLoading = false, .error = reportWrite(outcome, {}, isArabicUi()).error()}));
    co_return outcome;
  }
  // Built from the state of this moment, not from the one before the wait, so rows found meanwhile
  // are kept: 3 rows shown become 4, the new patient first.
  std::vector<Json> rows;
  rows.reserve(state_.searchResults.size() + 1);
  rows.push_back(outcome.reply);
  rows.insert(rows.end(), state_.searchResults.begin(), state_.searchResults.end());
  setState(state_.copyWith({.isLoading = false, .searchResults = std::move(rows)}));
  co_await loadQueuedPatients();
  co_return outcome;
}

QCoro::Task<> ReceptionNotifier::searchPatients(QString query) {
  if (disposed_) co_return;
  // The length counts after trimming: " a " has 1 character and empties the results, "ab" is
  // searched. The store receives the query untrimmed.
  if (query.trimmed().size() < 2) {
    setState(state_.copyWith({.searchResults = std::vector<Json>{}}));
    co_return;
  }
  setState(state_.copyWith({.isSearching = true}));
  try {
    std::vector<Json> rows;
    // The search does not suspend, so the session cannot be compared against an earlier one here
    // and no generation is noted.
    for (const PatientRecord& patient : deps_.patients->searchLocal(query)) {
      rows.push_back(patientSearchRow(patient));
    }
    setState(state_.copyWith({.searchResults = std::move(rows), .isSearching = false}));
  } catch (...) {
    logWarning(u"[ReceptionNotifier] Local patient search failed"_s, std::current_exception());
    setState(state_.copyWith({.isSearching = false}));
    co_return;
  }
  co_await loadQueuedPatients();
}

QCoro::Task<WriteOutcome> ReceptionNotifier::checkInPatient(qint64 appointmentId) {
  QPointer<ReceptionNotifier> self(this);
  const quint64 generation = generation_;
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  WriteOutcome outcome = co_await repository->checkInPatient(appointmentId);
  if (!self || !accepts(generation)) co_return outcome;
  // Asks for a refusal and not for a post, because a check-in queued offline is kept too and must
  // reload the desk.
  if (outcome.isRefused()) {
    noteRefusal(outcome);
  } else {
    co_await refreshAll();
  }
  co_return outcome;
}

QCoro::Task<WriteOutcome> ReceptionNotifier::updateAppointmentStatus(qint64 appointmentId,
                                                                     QString status) {
  QPointer<ReceptionNotifier> self(this);
  const quint64 generation = generation_;
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  WriteOutcome outcome =
      co_await repository->updateAppointmentStatus(appointmentId, std::move(status));
  if (!self || !accepts(generation)) co_return outcome;
  // A queued status counts as kept here too, as in checkInPatient().
  if (outcome.isRefused()) {
    noteRefusal(outcome);
  } else {
    co_await refreshAll();
  }
  co_return outcome;
}

QCoro::Task<> ReceptionNotifier::selectDoctorFilter(std::optional<qint64> doctorId) {
  QPointer<ReceptionNotifier> self(this);
  // Two empty filters are equal, so choosing "no doctor" twice reloads nothing.
  if (disposed_ || doctorId == state_.selectedDoctorId) co_return;
  const quint64 generation = generation_;
  // The filter must be in the state before refreshAll(), since loadLiveQueue() reads it when it
  // starts. An empty doctorId alone would keep the old filter, hence the flag.
  setState(state_.copyWith({.isLoading = true,
                            .selectedDoctorId = doctorId,
                            .clearSelectedDoctor = !doctorId.has_value()}));
  co_await refreshAll();
  if (!self || !accepts(generation)) co_return;
  setState(state_.copyWith({.isLoading = false}));
}

}  // namespace hc
