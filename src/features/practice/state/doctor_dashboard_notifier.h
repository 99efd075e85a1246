#pragma once
// The doctor's practice hub: one notifier for the whole application (see
// doctor_dashboard_provider.h), holding one DoctorDashboardState.
//
// The dashboard, the referrals inbox, the patient directory and search, the
// tariff directory, the quick search and the booking dialog watch it; the
// role home reads its totals; the consultation workspace sets an appointment
// "completed" through it; the front desk and the patient's booking wizard
// book through it:
//
//   DoctorDashboardNotifier& dashboard = doctorDashboardProvider().notifier();
//   connect(&dashboard, &DoctorDashboardNotifier::stateChanged, this, &Screen::render);
//   launch([&dashboard, id] { return dashboard.updateAppointmentStatus(id, u"with_doctor"_s); });
//
// Role gate: the doctor roles are SURGEON, DOCTOR, DENTIST, HOSPITAL_ADMIN
// and SUPERUSER, read from the session's stored role (trimmed, upper-cased).
// initialize() and the poll run for them only; loadDashboard() also runs for
// an empty role.
//
// The poll: initialize() starts it for a doctor role; every interval (15 s
// unless the constructor says otherwise) a tick fetches selectedDate again
// and replaces the worklist and the totals, without a loading flag. A tick
// without a stored access token or without a doctor role stops it; so do a
// session event and dispose(). Only initialize() starts it.
//
// A day reply replaces the worklist and the totals only while its date is
// still selectedDate and the session it was asked for has not ended; a later
// reply for another day (a slow tick against a newer load) is dropped.
//
// No operation throws to its caller: loads keep the state as it was on a
// failure, writes answer their outcome and set errorMessage when the change
// was not kept. Texts are in the interface language of the moment. Main
// thread only.

#include "core/bilingual.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/money.h"
#include "core/offline/write_outcome.h"
#include "core/offline/write_report.h"
#include "features/practice/data/doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_state.h"

#include <QDate>
#include <QMetaObject>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;
class ClinicalCatalogRepository;
class DoctorEmrRepository;
class SessionManager;

// True for the roles of the practice hub ("doctor " counts: the key is
// trimmed and upper-cased).
bool isPracticeDoctorRole(const QString& role);

namespace practice_texts {
// The confirmation of a booking the server has taken (one it has not yet is
// told with write_texts::queued).
extern const Bilingual booked;
}  // namespace practice_texts

// The errors updateProcedureTariff keeps when the server's reply says
// nothing ("فشل تحديث السعر") and the prefix of a failed request ("فشل تحديث
// السعر: "), and whether an error text is the server's own word instead.
namespace tariff_update_texts {
const QString& refused();
const QString& requestFailed();
bool isServersWord(const QString& errorMessage);
}  // namespace tariff_update_texts

class DoctorDashboardNotifier : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kPollInterval{15'000};

  struct Dependencies {
    std::shared_ptr<DoctorEmrRepository> repository;
    // Its stored role and token gate the loads; its session events reset the
    // state. Must outlive the notifier.
    SessionManager& session;
    Clock& clock = appClock();
    std::chrono::milliseconds pollInterval = kPollInterval;
    // The master catalogues; the service locator's when empty.
    std::function<std::shared_ptr<ClinicalCatalogRepository>()> catalogs = {};
    // The shared client of the tariff update; the service locator's when empty.
    std::function<std::shared_ptr<ApiClient>()> client = {};
  };

  // Starts with the initial state (today selected) and follows the session's
  // events. Loads nothing: call initialize() (the provider does).
  explicit DoctorDashboardNotifier(Dependencies deps, QObject* parent = nullptr);
  ~DoctorDashboardNotifier() override;

  const DoctorDashboardState& state() const { return state_; }

  // For a doctor role: loadDashboard(), then loadMasterCatalogs(), then the
  // poll. Anything else: nothing.
  QCoro::Task<> initialize();

  // Loads the worklist and totals of `date` (selectedDate when none): sets
  // isLoading, selects the date and drops errorMessage, then replaces the
  // rows (each map row of "appointments"; other rows skipped) and the totals
  // ("kpis", else "metrics"; zero when neither is a readable map). A failure
  // only clears isLoading. Does nothing, not even the flag, for a role other
  // than a doctor role or empty.
  QCoro::Task<> loadDashboard(std::optional<QDate> date = std::nullopt);

  void startAutoRefresh();
  void stopAutoRefresh();
  bool isAutoRefreshing() const;

  // The cached row first, then the server or the outbox (priority 50); then
  // the day is loaded again. When the change was not kept (refused, or the
  // cache could not be used), errorMessage says why and nothing is reloaded.
  QCoro::Task<WriteOutcome> updateAppointmentStatus(qint64 appointmentId, QString status);

  // Refreshes the catalogue boxes from the server, then reads the seven
  // catalogues into the state in one change. A failure keeps the state.
  QCoro::Task<> loadMasterCatalogs();

  // The order composer's catalogue search of `kind` ("prescription", "lab",
  // "radiology", "procedure", "device"; catalog_search.h): the kind's search
  // below, sorted by compareCatalogResults. Another kind gives no rows.
  QCoro::Task<std::vector<Json>> searchCatalog(QString kind, QString query);
  // The kind's server catalogue, else its local box:
  //  - medications: nothing for a blank query; every fetched row is kept in
  //    "catalog_meds" first; the fetched rows whose texts hold every word of
  //    the query, else (no reply, or no rows) searchLocalMedications;
  //  - laboratory, radiology, devices: the fetched rows whose name or Arabic
  //    name holds the query, else searchLocalCatalog of the kind's box;
  //  - procedures: the server's answer to "q" as it is, else the box.
  // Server answers are not cut; never throw.
  QCoro::Task<std::vector<Json>> searchMedicationCatalog(QString query);
  QCoro::Task<std::vector<Json>> searchLabCatalog(QString query);
  QCoro::Task<std::vector<Json>> searchRadiologyCatalog(QString query);
  QCoro::Task<std::vector<Json>> searchProcedureCatalog(QString query);
  QCoro::Task<std::vector<Json>> searchDeviceCatalog(QString query);

  // --- diagnosis search ------------------------------------------------------------
  // The ICD-10 search: nothing for a blank query; else the server's rows for
  // the query as typed (DoctorEmrRepository::searchDiagnosisCatalog), each
  // kept in "catalog_diagnoses" first (ClinicalCatalogRepository::
  // cacheDiagnosis, in reply order); when the server fails or sends no rows,
  // searchLocalDiagnoses. Never throws.
  QCoro::Task<std::vector<Json>> searchDiagnoses(QString query);
  // --- end of diagnosis search -----------------------------------------------------

  // Changes one procedure's price in the facility's price list, online only
  // (nothing is queued): POST {"new_price": the price with two decimals,
  // "reason": only when not empty} to "chargemaster/update/procedure/<id>/".
  // A reply that says "success": every row of the procedure catalogue whose
  // "id" (a number or its text) is `procedureId` takes the price as "cost"
  // and "price", successMessage is the reply's "message" ("تم تحديث السعر
  // بنجاح" when it has none), true. Any other reply: errorMessage is the
  // reply's "message" ("فشل تحديث السعر"), false. A failed request:
  // errorMessage "فشل تحديث السعر: " and the mapped failure, false. These
  // texts are Arabic in both languages. The tariff dialog refuses an
  // unreadable or negative price before it calls this.
  // (tariff_update_texts tells the server's own word from these texts.)
  QCoro::Task<bool> updateProcedureTariff(qint64 procedureId, QString reason, Money newPrice);

  // Books through the repository's local-first booking and answers its
  // report (reportWrite with practice_texts::booked). Kept: successMessage is
  // the report's text (the queued text while the server has not taken it),
  // the day is loaded again. Not kept: errorMessage says why.
  QCoro::Task<WriteReport> bookAppointment(Json payload);

  // A new patient-portal credential for `patientId`
  // (DoctorEmrRepository::resetPatientPortalPassword): answers the server's
  // map ("wa_url", "pin"). A failure answers an empty map, so no link and no
  // credential the server never set, and sets errorMessage.
  QCoro::Task<Json> resetPatientPortalPassword(QString patientId,
                                               std::optional<QString> newPassword = std::nullopt);

  // --- patient search ------------------------------------------------------------
  // Sets isSearching, then searches (DoctorEmrRepository::searchPatients):
  // the found patients replace patientSearchResults and isSearching clears
  // in one change; a failure only clears isSearching. Searches are numbered:
  // once a newer one has started, an older one's answer changes nothing.
  // Never throws. The directory passes its filters, the quick search none.
  QCoro::Task<> searchPatients(QString query, PatientSearchFilters filters = {});
  // --- end of patient search ------------------------------------------------------

  // --- referral network ------------------------------------------------------------
  // Replaces networkDoctors with the doctors of `specialty`
  // (DoctorEmrRepository::getNetworkDoctors, each row read by
  // NetworkDoctor::fromJson). Loads are numbered: once a newer one has
  // started, an older one's list is dropped. A failure keeps the state.
  // Never throws.
  QCoro::Task<> loadNetworkDoctors(QString specialty);
  // --- end of referral network -----------------------------------------------------

  // --- shown messages -------------------------------------------------------------
  // A screen has shown the text: errorMessage (successMessage) is dropped
  // when it still says `shown`.
  void clearErrorMessage(const QString& shown);
  void clearSuccessMessage(const QString& shown);
  // --- end of shown messages ------------------------------------------------------

  // Sets isLoading and drops errorMessage, then replaces both referral lists
  // ("incoming" and "outgoing"; absent counts as empty). A reply that cannot
  // be read only clears isLoading.
  QCoro::Task<> loadReferrals();

  // Posts the counter-report (or queues it); then, unless it was refused,
  // loads the referrals again. Answers the write's outcome.
  QCoro::Task<WriteOutcome> submitCounterReport(qint64 referralId, QString text);

  // The session ended: the poll stops and the state starts over (today
  // selected); replies still on their way are dropped.
  void resetOnSessionEvent();

  // Stops the poll and the session subscription; later replies change
  // nothing. The destructor calls it.
  void dispose();

  // True when the session holds a non-empty access token. Throws when the
  // secure storage cannot be read.
  static QCoro::Task<bool> hasStoredAccessToken(SessionManager& session);

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::DoctorDashboardState& state);

 private:
  void setState(DoctorDashboardState next);
  QCoro::Task<> autoRefreshTick();
  // A laboratory, radiology, procedure or device search (see searchCatalog).
  QCoro::Task<std::vector<Json>> searchKindCatalog(QString kind, QString query);
  std::shared_ptr<ClinicalCatalogRepository> catalogRepository() const;
  // The stored role, trimmed and upper-cased ("" when none).
  QCoro::Task<QString> readRoleKey();
  // True while a reply for `date` asked in `generation` may still be used.
  bool accepts(const QDate& date, quint64 generation) const;
  QDate today() const;

  Dependencies deps_;
  DoctorDashboardState state_;
  ClockTimer poll_;
  QMetaObject::Connection sessionEvents_;
  // Counts ended sessions: a reply asked for in an earlier one is dropped.
  quint64 generation_ = 0;
  bool disposed_ = false;
  // Counts patient searches: only the newest one's answer is shown.
  quint64 patientSearches_ = 0;
  // Counts network-doctor loads: only the newest one's list is published.
  quint64 networkDoctorLoads_ = 0;
};

}  // namespace hc
