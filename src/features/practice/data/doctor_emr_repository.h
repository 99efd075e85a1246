#pragma once
// The doctor's data access: the day's appointments and totals, appointment
// status changes, the referrals inbox and the short write that every practice
// and consultation write goes through.
//
// One instance serves the application, from the service locator
// (serviceLocator().get<DoctorEmrRepository>(), registered by the practice
// area); notifier tests hand theirs a double
// (tests/features/practice/fake_doctor_emr_repository.h). The offline-first
// implementation is OfflineDoctorEmrRepository.
//
// Writes answer a WriteOutcome (core/offline/write_outcome.h):
//
//   const WriteOutcome outcome =
//       co_await repository.postOrQueue(labOrderPath(recordId), item);
//   if (outcome.isRefused()) showErrorMessage(this, outcome.message(isArabicUi()));
//   // posted: on the server; queued: in the outbox, pushed when the server answers again
//
// Cached practice data lives in the core box "emr_offline_cache" under
// these keys:
//   "today_appointments_<yyyy-MM-dd>"  the day reply of that date
//   "appointments_payload"             a day reply kept by older versions (read only)
//   "appointments"                     the rows of the day fetched last, with local
//                                      status changes and bookings (read and written whole)
//
// Other areas add their operations here (the consultation save and item
// additions, the patient search, the network-doctor lookup, the local
// booking ...). Main thread only.

#include "core/json.h"
#include "core/network/api_request.h"
#include "core/offline/patient_record.h"
#include "core/offline/write_outcome.h"
#include "core/offline/write_report.h"

#include <QString>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include <vector>

namespace hc {

// The outbox priorities of the practice's writes (higher is pushed first).
inline constexpr int kStatusChangePriority = 50;
inline constexpr int kCounterReportPriority = 100;
// The consultation record and its status change.
inline constexpr int kClinicalRecordPriority = 90;
// The removal of an order from a visit.
inline constexpr int kItemDeletePriority = 50;
inline constexpr int kLocalBookingPriority = 90;
// A referral of a visit's patient to a specialty.
inline constexpr int kReferralPriority = 50;

// "appointments/<id>/status/": the status endpoint of one appointment (the
// front desk posts its own status changes to the same path).
QString appointmentStatusPath(qint64 appointmentId);
// "doctor/referrals/<id>/counter-report/".
QString counterReportPath(qint64 referralId);
// "doctor/workspace/<id>/": a visit's consultation workspace (GET) and its
// record (POST).
QString workspacePath(qint64 appointmentId);

// "doctor/workspace/delete-<kind>-ajax/<id>/": removes one order of a visit
// ("prescription", "radiology", "lab", "procedure", "device", "referral").
QString deleteItemPath(const QString& kind, qint64 itemId);

// --- order additions ---------------------------------------------------------
// The outbox priorities of the orders added to a visit.
inline constexpr int kPrescriptionAddPriority = 90;
inline constexpr int kProcedureAddPriority = 90;
inline constexpr int kOrderAddPriority = 50;  // laboratory, radiology, device
// "doctor/workspace/<record>/add-prescription-ajax/", "/add-lab-ajax/",
// "/add-radiology-ajax/", "/add-procedure/" and "/add-device/".
QString addPrescriptionPath(qint64 recordId);
QString addLabPath(qint64 recordId);
QString addRadiologyPath(qint64 recordId);
QString addProcedurePath(qint64 recordId);
QString addDevicePath(qint64 recordId);
// The status a prescription carries until the server's copy replaces it.
inline constexpr char kQueuedPrescriptionStatus[] = "queued (offline)";
// --- end of order additions ---------------------------------------------------

// What became of a consultation save.
struct ClinicalRecordSave {
  WriteOutcome outcome;  // of the record's post
  // The record now stored for the visit (clinical_record_store.h); when the
  // save was refused, the one it would have been.
  Json record;
};

// "doctor/patient/<id>/reset-password/".
QString patientPasswordResetPath(const QString& patientId);

// --- diagnosis search and patient alerts -----------------------------------------
inline constexpr char kDiagnosisCatalogPath[] = "catalog/diagnoses/";
// A change of a patient's safety alerts.
inline constexpr int kAlertUpdatePriority = 90;
// "doctor/patient/<id>/update-alerts/" (the id as one path segment).
QString updateAlertsPath(const QString& patientId);
// --- end of diagnosis search and patient alerts ----------------------------------

// --- patient search ------------------------------------------------------------
// The filters of a patient search; an absent or empty one is not applied.
struct PatientSearchFilters {
  std::optional<QString> gender{};       // "M" or "F"
  std::optional<QString> governorate{};  // "Sanaa", "Aden", "Taiz"
  std::optional<QString> hasChronic{};   // "true"
  std::optional<QString> visitStatus{};  // "new" or "returning"

  bool operator==(const PatientSearchFilters&) const = default;
};
// --- end of patient search ------------------------------------------------------

class DoctorEmrRepository {
 public:
  virtual ~DoctorEmrRepository() = default;

  // The day reply for `date` ("yyyy-MM-dd"): a map with "appointments" (a
  // list of rows) and "kpis" (the totals map), from the server, else the
  // cached reply, else built from the cached rows. Throws only when the
  // cache box cannot be used.
  virtual QCoro::Task<Json> fetchTodayAppointments(QString date) = 0;

  // Sets the status of the cached row of `appointmentId` at once, then posts
  // the change (postOrQueue, priority 50). A refusal puts the row's previous
  // status back. Throws only when the cache box cannot be used.
  virtual QCoro::Task<WriteOutcome> updateAppointmentStatus(qint64 appointmentId,
                                                            QString status) = 0;

  // POSTs `body` to `path` with short time-outs (2 s to send, 3 s to
  // receive) and answers what became of it: posted (the reply said
  // "success"), queued in the outbox at `priority` (no answer, a time-out, a
  // 5xx or 429 reply, or the device offline; the queued body carries its
  // "offline_id"), or refused (any other reply, "status" other than
  // "success" included; nothing is queued). A write that even the outbox
  // could not keep is answered refused with the outbox's failure. Never
  // throws.
  virtual QCoro::Task<WriteOutcome> postOrQueue(QString path, Json body,
                                                int priority = kStatusChangePriority) = 0;

  // The order catalogues of the server: the rows of the reply's "data" ("[]"
  // when it has none). GET with the client's standard time-outs; only the
  // procedure request carries the query ("q", as typed). Throw on any failed
  // request, a reply whose "status" is not "success" (its "message", else
  // "API Error"), and a "data" that is not a list of maps.
  QCoro::Task<std::vector<Json>> fetchMedicationCatalog();
  QCoro::Task<std::vector<Json>> fetchLabCatalog();
  QCoro::Task<std::vector<Json>> fetchRadiologyCatalog();
  QCoro::Task<std::vector<Json>> fetchDeviceCatalog();
  QCoro::Task<std::vector<Json>> fetchProcedureCatalog(QString query);
  // The request behind them: GET `path` with `query`, read as above.
  virtual QCoro::Task<std::vector<Json>> fetchCatalog(QString path, QueryParams query) = 0;

  // Posts {} to deleteItemPath(kind, itemId) through postOrQueue (priority
  // kItemDeletePriority). Never throws.
  QCoro::Task<WriteOutcome> deleteItem(QString kind, qint64 itemId);

  // --- diagnosis search and patient alerts ---------------------------------------
  // The server's diagnoses for `query` (GET kDiagnosisCatalogPath with "q"
  // exactly as typed; read as fetchCatalog does, so it throws on any failure).
  QCoro::Task<std::vector<Json>> searchDiagnosisCatalog(QString query);
  // Posts the alerts map ("allergies", "chronic_conditions",
  // "special_notes") to updateAlertsPath(patientId) through postOrQueue
  // (kAlertUpdatePriority). Never throws.
  QCoro::Task<WriteOutcome> updatePatientAlerts(QString patientId, Json alerts);
  // --- end of diagnosis search and patient alerts --------------------------------

  // --- order additions -------------------------------------------------------
  // One order of a visit sent to the server through postOrQueue, `item` as
  // the body (it keeps its "offline_id", so the outbox copy and a retried
  // post carry the same one). Never throw: a write the server refused or the
  // outbox could not keep is answered refused.
  //
  // A prescription is first put into the visit's stored workspace
  // ("offline_clinical_records" under `appointmentId`, its "prescriptions"
  // list), so that it survives a restart before the outbox is pushed: it
  // replaces the entry of the same "offline_id", else it is appended; an item
  // without "rx_id" or "status" gets a new UUID and "queued (offline)". A
  // failure of that local write is logged and the write still goes out.
  QCoro::Task<WriteOutcome> addPrescription(qint64 recordId, qint64 appointmentId, Json item);
  QCoro::Task<WriteOutcome> addLabOrder(qint64 recordId, Json item);
  QCoro::Task<WriteOutcome> addRadiologyOrder(qint64 recordId, Json item);
  QCoro::Task<WriteOutcome> addProcedure(qint64 recordId, Json item);
  QCoro::Task<WriteOutcome> addDeviceOrder(qint64 recordId, Json item);
  // --- end of order additions ------------------------------------------------

  // The inbox: a map with "incoming" and "outgoing" lists, straight from the
  // server (nothing is cached); {"incoming": [], "outgoing": []} when the
  // server answers without "success". A server that cannot be reached throws
  // (the lists shown stay as they are: being offline empties no inbox).
  virtual QCoro::Task<Json> fetchReferrals() = 0;

  // Posts {"counter_report": text} for `referralId` (postOrQueue, priority
  // 100). Never throws.
  virtual QCoro::Task<WriteOutcome> postCounterReport(qint64 referralId, QString text) = 0;

  // Books an appointment on this machine first, for the front desk and every
  // other booking form. `payload` holds "patient_id", "patient_name",
  // "patient_phone", "doctor_id", "doctor_name", "date", "time" and
  // "chief_complaint", each optional; it is sent with a new "offline_id"
  // (also its "appointment_id").
  //  1. A "time" under five characters (hours and minutes) fails at once,
  //     before anything is stored.
  //  2. A local row goes first in "appointments" (queue number: the rows
  //     before it plus one, status "scheduled", "_is_offline"), and a
  //     placeholder clinical record (the complaint, the patient, no vitals)
  //     into "offline_clinical_records", both under the row's "id": the
  //     time in whole seconds, or the next number no row or record holds.
  //     The patient's name, phone and gender come from the cached
  //     "patients" entry of that id when it has them (gender "U" when
  //     unknown).
  //  3. The booking goes through sendOrQueue (POST "appointments/",
  //     priority 90; 2 s to send, 3 s to receive): kept in the outbox held
  //     while it is posted once directly, then dropped from the outbox when
  //     the server answers, or released to the push when it does not. Offline
  //     (or under an offline sign-in) it is queued without a post.
  //  4. Answers the server's appointment ("data") when it took the booking
  //     (posted), else the local row while the server cannot be reached
  //     (queued). Throws,
  //     with the row and the record taken back, when the server refuses the
  //     booking (its message; nothing of it reaches the server later) or when
  //     neither the server nor the outbox holds it.
  virtual QCoro::Task<Written<Json>> bookAppointmentLocalFirst(Json payload) = 0;

  // Completes a visit. First on this machine (storeConsultationLocally,
  // clinical_record_store.h): the payload, with "appointment_status"
  // "completed" and "appointment_id", is merged into the stored record, the
  // cached row becomes "completed" and, when its collected fee is known, the
  // visit's revenue entry is written.
  // Then the payload is posted to workspacePath (4 s to send, 4 s to
  // receive; no answer, 5xx or 429 queue it at kClinicalRecordPriority).
  //  - posted ("Successfully finalized encounter <id> on backend." is
  //    logged): "appointments/<id>/status/" gets {"status": "completed"} once
  //    (2 s, 2 s); its failure is ignored and never queued.
  //  - queued ("Direct HTTP save failed. Queuing for background sync: ..."
  //    when the server was tried): the status change is queued behind the
  //    record, at the same priority, so the server never sees it first.
  //  - refused (a 4xx, or a reply whose "status" is not "success"): the
  //    three local copies are put back and nothing is queued.
  // Throws, before anything is sent, when the local copies cannot be
  // written (a box, a stored value that is not a map).
  virtual QCoro::Task<ClinicalRecordSave> saveClinicalRecord(qint64 appointmentId,
                                                             Json payload) = 0;
  // Sets a new patient-portal credential for `patientId` (POST
  // patientPasswordResetPath; {"new_password"} when one is given, else an
  // empty body, and the server draws one) and answers the reply's "data":
  // "wa_url", the messaging link that hands the credential to the patient,
  // and "pin". Throws on any failure, a "data" that is no map included:
  // a credential the server did not set is never offered. Online only.
  virtual QCoro::Task<Json> resetPatientPortalPassword(QString patientId,
                                                       std::optional<QString> newPassword) = 0;

  // --- patient search ------------------------------------------------------------
  // The facility's patients matching `query` (name, phone or id). GET
  // "patients/search/" with "q" (the query trimmed, sent even when empty),
  // then "gender", "governorate", "has_chronic" and "visit_status" when
  // given (2 s to send, 2 s to receive). The rows are "data" when it is a
  // list, else its "results" list; map rows become the answer in reply
  // order (others are skipped) and are merged into the cached "patients"
  // list: each row replaces the entries of its key ("patient_id", else
  // "id") and goes first, so the reply ends at the front in reverse order.
  // Only the newest search writes the cache. Without a reply (offline, a
  // time-out, an error status) the cached list is searched instead: by
  // name, phone or key containing the query in any case, or by the phone
  // containing the query's digits, filtered by gender alone. Throws only
  // when the cache box cannot be used.
  virtual QCoro::Task<std::vector<PatientRecord>> searchPatients(QString query,
                                                                 PatientSearchFilters filters) = 0;
  // --- end of patient search ------------------------------------------------------

  // --- referral network ------------------------------------------------------------
  // The doctors of the referral network for `specialty` (a key such as
  // "cardiology"): GET "catalog/network-doctors/" with "specialty" (left out
  // when empty; 10 s to send, 15 s to receive). A "success" reply's "data"
  // (none: an empty list) that is a list is taken: its map rows, in order
  // (other rows are skipped), replace "doctors_list_<specialty>" in
  // "emr_offline_cache" and are the answer. Otherwise (a failure is logged
  // as a warning; a "data" of another kind leaves the cache alone) the rows
  // cached under that key, else the facility's general "doctors_list", else
  // none. Throws only when the cache box cannot be used.
  virtual QCoro::Task<std::vector<Json>> getNetworkDoctors(QString specialty) = 0;

  // Posts a referral item to "doctor/referrals/" through postOrQueue
  // (kReferralPriority). Never throws.
  QCoro::Task<WriteOutcome> postReferral(Json referral);
  // --- end of referral network -----------------------------------------------------
};

}  // namespace hc
