/*
 * Drives the practice screens from one state value: coroutines ask the repository, turn its JSON
 * into rows and totals, and publish through setState, which replaces state_ and emits
 * stateChanged. The notifier may be destroyed, disposed or reset during a co_await, so the day and
 * referral loads take a QPointer and generation_ beforehand and check both before writing.
 * initialize chains the day load, the catalogues and the poll, while successful writes finish by
 * loading the affected data again. A session event raises generation_, which makes replies from
 * the earlier session stale.
 */
#include "features/practice/state/doctor_dashboard_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/background_work.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/offline/write_report.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "features/practice/data/doctor_emr_repository.h"

#include <QPointer>

#include <algorithm>
#include <array>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Month and day are zero-padded, so 5 March is sent ending in "03-05"; the manual load and the
// poll share this format.
const QString kDayFormat = u"yyyy-MM-dd"_s;

// The map rows of a day reply's "appointments", in order, and the failure of
// each row left out as unreadable; anything else gives no rows. Touches
// nothing but its argument (it may run on a pool thread).
struct DayWorklist {
  std::vector<QueueEntry> rows;
  std::vector<std::exception_ptr> skipped;
};

DayWorklist worklistOf(const Json& day) {
  DayWorklist worklist;
  const Json& list = member(day, "appointments");
  if (!list.is_array()) return worklist;
  worklist.rows.reserve(list.size());
  for (const Json& row : list) {
    // A row that is not a map vanishes without a record, while a map that cannot be read leaves
    // its exception in `skipped`. With one good map, the number 7 and one bad map, the result is
    // one row and one failure.
    if (!row.is_object()) continue;
    try {
      worklist.rows.push_back(queueEntryFromJson(row));
    } catch (...) {
      worklist.skipped.push_back(std::current_exception());
    }
  }
  return worklist;
}

// The worklist of a day reply: a long one is read on the thread pool, so the
// screen goes on painting.
QCoro::Task<std::vector<QueueEntry>> readWorklist(Json day) {
  const Json& list = member(day, "appointments");
  const bool heavy = list.is_array() && list.size() >= kManyRows;
  DayWorklist worklist = co_await offMainThreadIf(heavy, [&day] { return worklistOf(day); });
  // The failures are logged here, after the await, because worklistOf may have run on a pool
  // thread.
  for (const std::exception_ptr& failure : worklist.skipped) {
    logWarning(u"[DoctorDashboardNotifier] Skipped an unreadable appointment row"_s, failure);
  }
  // `rows` is a member of a local, which co_return would not move by itself; without std::move the
  // whole vector would be copied.
  co_return std::move(worklist.rows);
}

// The totals of a day reply ("kpis", else "metrics"), or `fallback` when
// neither is a map.
DoctorDayStats totalsOf(const Json& day, const DoctorDayStats& fallback) {
  const Json* totals = &member(day, "kpis");
  // "metrics" is consulted only when "kpis" is null. If "kpis" is an empty list and "metrics" a
  // map, the list is kept, is not a map, and the answer is `fallback`.
  if (totals->is_null()) totals = &member(day, "metrics");
  return totals->is_object() ? doctorDayStatsFromJson(*totals) : fallback;
}

// A list of referral maps; throws FormatError for anything else.
std::vector<ReferralRow> referralsOf(const Json& inbox, std::string_view key) {
  std::vector<ReferralRow> rows;
  const Json& list = member(inbox, key);
  // Null is the one value besides a list that is accepted, and it gives no rows. Unlike
  // worklistOf, a single bad row here throws and so rejects the whole reply.
  if (list.is_null()) return rows;
  if (!list.is_array()) throw FormatError("The referrals reply holds no list of referrals");
  for (const Json& row : list) {
    if (!row.is_object()) throw FormatError("The referrals reply holds a row that is not a map");
    rows.push_back(referralRowFromJson(row));
  }
  return rows;
}

}  // namespace

namespace practice_texts {
// A const at namespace scope is normally private to its source file; the extern declaration in the
// included header is what lets other files link to it.
const Bilingual booked{u"تم حجز الموعد بنجاح."_s, u"Appointment booked."_s};
}  // namespace practice_texts

// The match is on the whole key, so an empty role is false; loadDashboard therefore tests for an
// empty role separately.
bool isPracticeDoctorRole(const QString& role) {
  static const std::array<QString, 5> kRoles{u"SURGEON"_s, u"DOCTOR"_s, u"DENTIST"_s,
                                             u"HOSPITAL_ADMIN"_s, u"SUPERUSER"_s};
  const QString key = role.toUpper().trimmed();
  return std::find(kRoles.begin(), kRoles.end(), key) != kRoles.end();
}

// Members are initialised in the order the class declares them, and that order matters: today()
// reads deps_.clock for state_, and poll_ takes the same clock, so deps_ has to stay declared
// first.
DoctorDashboardNotifier::DoctorDashboardNotifier(Dependencies deps, QObject* parent)
    : QObject(parent),
      deps_(std::move(deps)),
      state_(DoctorDashboardState::initial(today())),
      poll_(deps_.clock, deps_.pollInterval, /*repeating=*/true, this) {
  connect(&poll_, &ClockTimer::timeout, this, [this] { fireAndForget(autoRefreshTick()); });
  // The bool is ignored: either value resets the state. The connection is kept so that dispose()
  // can cut it.
  sessionEvents_ = connect(&deps_.session, &SessionManager::sessionEvent, this,
                           [this](bool) { resetOnSessionEvent(); });
}

DoctorDashboardNotifier::~DoctorDashboardNotifier() {
  dispose();
}

QDate DoctorDashboardNotifier::today() const {
  return deps_.clock.now().toLocalTime().date();
}

// The new value is stored before the signal because directly connected receivers run inside the
// emit and may read state() there.
void DoctorDashboardNotifier::setState(DoctorDashboardState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

// If a load for 3 May is pending when 4 May is selected, the first reply no longer matches
// selectedDate and is dropped. This reads members, so a coroutine must test its QPointer before
// calling it.
bool DoctorDashboardNotifier::accepts(const QDate& date, quint64 generation) const {
  return !disposed_ && generation == generation_ && state_.selectedDate == date;
}

QCoro::Task<QString> DoctorDashboardNotifier::readRoleKey() {
  const std::optional<QString> role = co_await deps_.session.readUserRole();
  co_return role.value_or(QString()).toUpper().trimmed();
}

QCoro::Task<bool> DoctorDashboardNotifier::hasStoredAccessToken(SessionManager& session) {
  const std::optional<QString> token = co_await session.readAccessToken();
  co_return token && !token->isEmpty();
}

QCoro::Task<> DoctorDashboardNotifier::initialize() {
  QPointer<DoctorDashboardNotifier> self(this);
  const quint64 generation = generation_;
  try {
    const QString role = co_await readRoleKey();
    if (!self || !isPracticeDoctorRole(role)) co_return;
    // loadDashboard catches a failed fetch itself, so the catalogues and the poll still follow,
    // and a later tick can fill in the day.
    co_await loadDashboard();
    if (!self) co_return;
    co_await loadMasterCatalogs();
    // A session event during the loads has already stopped the poll; without the generation check,
    // this would start it again for a session that is over.
    if (!self || disposed_ || generation != generation_) co_return;
    startAutoRefresh();
  } catch (...) {
    logWarning(u"[DoctorDashboardNotifier] initialize failed"_s, std::current_exception());
  }
}

QCoro::Task<> DoctorDashboardNotifier::loadDashboard(std::optional<QDate> date) {
  QPointer<DoctorDashboardNotifier> self(this);
  QString role;
  try {
    role = co_await readRoleKey();
  } catch (...) {
    logWarning(u"[DoctorDashboardNotifier] Could not read the stored role"_s,
               std::current_exception());
    co_return;
  }
  // An empty role passes here, although initialize() and the poll turn it away.
  if (!self || disposed_ || (!role.isEmpty() && !isPracticeDoctorRole(role))) co_return;

  const QDate day = date.value_or(state_.selectedDate);
  const quint64 generation = generation_;
  // The day is selected before the request goes out because accepts() compares the reply's day
  // with selectedDate; selecting it later would make a load for a new day drop its own reply.
  setState(state_.copyWith({.isLoading = true, .selectedDate = day, .clearError = true}));
  try {
    Json reply = co_await deps_.repository->fetchTodayAppointments(day.toString(kDayFormat));
    // A stale reply leaves isLoading alone, since by then the flag belongs to the newer load or to
    // the reset state.
    if (!self || !accepts(day, generation)) co_return;
    // The totals have to be read first, because the next statement moves `reply` away.
    const DoctorDayStats totals = totalsOf(reply, DoctorDayStats{});
    std::vector<QueueEntry> rows = co_await readWorklist(std::move(reply));
    // Checked a second time because readWorklist can suspend too, and the day or the session may
    // have changed meanwhile.
    if (!self || !accepts(day, generation)) co_return;
    setState(
        state_.copyWith({.isLoading = false, .appointments = std::move(rows), .dayStats = totals}));
  } catch (...) {
    logWarning(u"[DoctorDashboardNotifier] loadDashboard failed"_s, std::current_exception());
    if (self && !disposed_ && generation == generation_) {
      setState(state_.copyWith({.isLoading = false}));
    }
  }
}

void DoctorDashboardNotifier::startAutoRefresh() {
  if (disposed_) return;
  poll_.start();
}

void DoctorDashboardNotifier::stopAutoRefresh() {
  poll_.stop();
}

bool DoctorDashboardNotifier::isAutoRefreshing() const {
  return poll_.isActive();
}

// Each timeout runs this once. A missing token or an unsuitable role stops the poll, but an
// exception, even from reading the token, is only logged, so the next tick tries again.
QCoro::Task<> DoctorDashboardNotifier::autoRefreshTick() {
  QPointer<DoctorDashboardNotifier> self(this);
  try {
    const bool signedIn = co_await hasStoredAccessToken(deps_.session);
    if (!self) co_return;
    if (!signedIn) {
      stopAutoRefresh();
      co_return;
    }
    const QString role = co_await readRoleKey();
    if (!self) co_return;
    if (!isPracticeDoctorRole(role)) {
      stopAutoRefresh();
      co_return;
    }
    // Read after the awaits above, so the tick follows a day chosen while the token and the role
    // were being read.
    const QDate day = state_.selectedDate;
    const quint64 generation = generation_;
    Json reply = co_await deps_.repository->fetchTodayAppointments(day.toString(kDayFormat));
    if (!self || !accepts(day, generation)) co_return;
    // The current totals are the fallback here, where loadDashboard uses zeros: a background reply
    // without totals must not blank figures already on screen.
    const DoctorDayStats totals = totalsOf(reply, state_.dayStats);
    std::vector<QueueEntry> rows = co_await readWorklist(std::move(reply));
    if (!self || !accepts(day, generation)) co_return;
    setState(state_.copyWith({.appointments = std::move(rows), .dayStats = totals}));
  } catch (...) {
    logWarning(u"[DoctorDashboardNotifier] Auto-refresh tick failed"_s, std::current_exception());
  }
}

QCoro::Task<WriteOutcome> DoctorDashboardNotifier::updateAppointmentStatus(qint64 appointmentId,
                                                                           QString status) {
  QPointer<DoctorDashboardNotifier> self(this);
  const WriteOutcome outcome =
      co_await settleWrite(deps_.repository->updateAppointmentStatus(appointmentId, status));
  // A refusal that came from the server is an ordinary answer and is not reported. The report uses
  // no member, so it goes out even when the notifier is already gone.
  if (outcome.isRefused() && !isServerRefusal(outcome.failure)) {
    fireAndForget(reportError(u"updateAppointmentStatus failed"_s, outcome.failure));
  }
  if (!self || disposed_) co_return outcome;
  // The refused path returns without a reload, because loadDashboard begins with clearError and
  // would wipe the message just set.
  if (outcome.isRefused()) {
    setState(state_.copyWith({.errorMessage = outcome.message(isArabicUi())}));
    co_return outcome;
  }
  co_await loadDashboard();
  co_return outcome;
}

QCoro::Task<> DoctorDashboardNotifier::loadMasterCatalogs() {
  QPointer<DoctorDashboardNotifier> self(this);
  try {
    // Resolved inside the try so that a failing lookup is logged like a failed sync; the local
    // shared_ptr keeps the repository alive across the await.
    const std::shared_ptr<ClinicalCatalogRepository> catalogs =
        deps_.catalogs ? deps_.catalogs() : serviceLocator().get<ClinicalCatalogRepository>();
    co_await catalogs->syncEssentialFormulary();
    if (!self || disposed_) co_return;
    setState(state_.copyWith({.medications = catalogs->loadMedicationCatalog(),
                              .diagnoses = catalogs->loadDiagnosisCatalog(),
                              .labs = catalogs->loadLabCatalog(),
                              .radiology = catalogs->loadRadiologyCatalog(),
                              .procedures = catalogs->loadProcedureCatalog(),
                              .devices = catalogs->loadDeviceCatalog(),
                              .instruments = catalogs->loadInstrumentCatalog()}));
  } catch (...) {
    logWarning(u"[DoctorDashboardNotifier] loadMasterCatalogs failed"_s, std::current_exception());
  }
}

QCoro::Task<WriteReport> DoctorDashboardNotifier::bookAppointment(Json payload) {
  QPointer<DoctorDashboardNotifier> self(this);
  // Taken before the await, so the report uses the language in force when the booking was started.
  const bool arabic = isArabicUi();
  std::exception_ptr failure;
  // Starts as refused so that the value is already right when the await throws before `status` is
  // assigned.
  WriteStatus status = WriteStatus::refused;
  try {
    const Written<Json> booked =
        co_await deps_.repository->bookAppointmentLocalFirst(std::move(payload));
    status = booked.status;
  } catch (...) {
    failure = std::current_exception();
  }
  // Built before the disposed check, so the caller gets its report even when the state can no
  // longer be changed.
  const WriteReport report = reportWrite(status, practice_texts::booked, arabic, failure);
  if (!self || disposed_) co_return report;
  if (failure) {
    fireAndForget(reportError(u"bookAppointment failed"_s, failure));
    setState(state_.copyWith({.errorMessage = report.error()}));
    co_return report;
  }
  // Set before the reload so that the confirmation does not wait for the day's fetch.
  setState(state_.copyWith({.successMessage = report.success()}));
  co_await loadDashboard();
  co_return report;
}

QCoro::Task<Json> DoctorDashboardNotifier::resetPatientPortalPassword(
    QString patientId, std::optional<QString> newPassword) {
  QPointer<DoctorDashboardNotifier> self(this);
  // This copy keeps the repository alive if the notifier is destroyed while the request is
  // running.
  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  std::exception_ptr failure;
  try {
    Json credential = co_await repository->resetPatientPortalPassword(std::move(patientId),
                                                                      std::move(newPassword));
    // On success the credential goes to the caller alone; it is not put into state_.
    co_return credential;
  } catch (...) {
    // C++ forbids co_await inside a catch handler, so the exception is carried out of it and
    // reported below.
    failure = std::current_exception();
  }
  co_await reportError(u"resetPatientPortalPassword failed"_s, failure);
  if (self && !disposed_) {
    setState(state_.copyWith({.errorMessage = netErrorMessage(failure, isArabicUi())}));
  }
  co_return Json::object();
}

QCoro::Task<> DoctorDashboardNotifier::loadReferrals() {
  QPointer<DoctorDashboardNotifier> self(this);
  if (disposed_) co_return;
  const quint64 generation = generation_;
  setState(state_.copyWith({.isLoading = true, .clearError = true}));
  try {
    const Json inbox = co_await deps_.repository->fetchReferrals();
    // Compares the generation directly instead of using accepts(), because referrals do not depend
    // on selectedDate.
    if (!self || disposed_ || generation != generation_) co_return;
    // Both lists are read before the state changes: if "outgoing" is malformed, the throw leaves
    // the old incoming list in place as well.
    std::vector<ReferralRow> incoming = referralsOf(inbox, "incoming");
    std::vector<ReferralRow> outgoing = referralsOf(inbox, "outgoing");
    setState(state_.copyWith({.isLoading = false,
                              .incomingReferrals = std::move(incoming),
                              .outgoingReferrals = std::move(outgoing)}));
  } catch (...) {
    logWarning(u"[DoctorDashboardNotifier] loadReferrals failed"_s, std::current_exception());
    if (self && !disposed_ && generation == generation_) {
      setState(state_.copyWith({.isLoading = false}));
    }
  }
}

QCoro::Task<WriteOutcome> DoctorDashboardNotifier::submitCounterReport(qint64 referralId,
                                                                       QString text) {
  QPointer<DoctorDashboardNotifier> self(this);
  const WriteOutcome outcome =
      co_await settleWrite(deps_.repository->postCounterReport(referralId, std::move(text)));
  // A queued report also counts as not refused and triggers the reload. A refusal reaches only the
  // caller; errorMessage is not set here.
  if (self && !disposed_ && !outcome.isRefused()) co_await loadReferrals();
  co_return outcome;
}

void DoctorDashboardNotifier::resetOnSessionEvent() {
  stopAutoRefresh();
  // Raised before setState: a receiver of stateChanged may start a load at once, and that load has
  // to capture the new generation or its reply would be dropped.
  ++generation_;
  setState(DoctorDashboardState::initial(today()));
}

void DoctorDashboardNotifier::dispose() {
  // A second call is normal: the provider disposes a replaced notifier, and its destructor calls
  // this again later.
  if (disposed_) return;
  disposed_ = true;
  stopAutoRefresh();
  disconnect(sessionEvents_);
}

}  // namespace hc
