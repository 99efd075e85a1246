#pragma once
// The notifier of one visit's consultation workspace: fills the
// ClinicalWorkspaceState at once from this machine's copies, refreshes it
// from the server, and saves the consultation when the doctor completes the
// visit. One per appointment, from clinicalWorkspaceProvider()
// (clinical_workspace_provider.h):
//
//   ClinicalWorkspaceNotifier& workspace = clinicalWorkspaceProvider().watch(appointmentId, this);
//   connect(&workspace, &ClinicalWorkspaceNotifier::stateChanged, this, &Screen::render);
//   render(workspace.state());
//   ...
//   launch([&workspace, form] { return workspace.saveConsultation(form); });  // the save button
//   launch([&workspace] { return workspace.loadWorkspace(); });               // refresh
//
// The workspace map is how the server delivers a visit and how
// "offline_clinical_records" keeps it:
//   "record"            map, the consultation record  -> record
//   "patient"           map, the patient summary      -> patient
//   "vitals"            map, VisitVitals form         -> vitals
//   "macros"            map, field key -> macro maps  -> macros
//   "prescriptions", "lab_orders", "radiology_orders", "procedures",
//   "device_orders", "referrals", "past_records"      -> the seven lists
//
// Each applied workspace is published in practice's openConsultations()
// (record id, patient id and name), where other areas find the open visit
// and ask it to load again (requestReload runs loadWorkspace()).
//
// Nothing here throws to its caller; a late reply of a load overwrites what
// an earlier one set. Main thread only.

#include "core/bilingual.h"
#include "core/json.h"
#include "core/offline/write_outcome.h"
#include "core/offline/write_report.h"
#include "core/uuid.h"
#include "features/clinical/state/clinical_workspace_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace hc {

class ApiClient;
class DoctorEmrRepository;
class OpenConsultations;

namespace clinical_texts {
// The message of a saved consultation.
extern const Bilingual consultationSaved;
// The message of an order removed from the visit.
extern const Bilingual itemDeleted;
// The message of saved safety alerts.
extern const Bilingual alertsSaved;
// The messages of the five order additions (clinical_workspace_orders.cpp).
extern const Bilingual prescriptionAdded;
extern const Bilingual labOrderAdded;
extern const Bilingual radiologyOrderAdded;
extern const Bilingual procedureAdded;
extern const Bilingual deviceOrderAdded;
}  // namespace clinical_texts

namespace clinical_texts {
// The message of a referral sent or queued.
extern const Bilingual referralSent;
}  // namespace clinical_texts

class ClinicalWorkspaceNotifier : public QObject {
  Q_OBJECT
 public:
  struct Dependencies {
    std::shared_ptr<DoctorEmrRepository> repository;
    std::shared_ptr<ApiClient> client;
    // Where the visit is published; openConsultations() when null. Must
    // outlive the notifier.
    OpenConsultations* consultations = nullptr;
    // The identifiers of added orders; newUuidV4 when empty.
    UuidGenerator uuids = {};
  };

  // Starts from the empty state, attaches the visit to the open
  // consultations and runs hydrateFromOfflineRecords(). Loads nothing from
  // the server: the provider starts loadWorkspace() right after.
  ClinicalWorkspaceNotifier(qint64 appointmentId, Dependencies deps, QObject* parent = nullptr);

  qint64 appointmentId() const { return appointmentId_; }
  const ClinicalWorkspaceState& state() const { return state_; }

  // The local read: the workspace stored in "offline_clinical_records" for
  // the visit; else one built from its cached row in "emr_offline_cache"
  // ("appointments"; a row matches on its "id", or on "appointment_id" when
  // it has no "id"): the record with the row's "chief_complaint" as
  // diagnosis and history, the row's "patient" map (else its
  // "patient_id", "patient_name" and "patient_phone"), the check-in vitals
  // the row has ("vitals_temperature" ... ; none is made up), empty macros
  // and lists. Neither: the state stays. Uses only boxes that are open; a
  // failure is logged as a warning and leaves the state.
  void hydrateFromOfflineRecords();

  // GET "doctor/workspace/<id>/" (4 s to send, 4 s to receive). A reply
  // whose "status" is "success" and whose "data" is a map is applied, and
  // once applied, stored in "offline_clinical_records". Anything else leaves
  // the state as it is, silently.
  QCoro::Task<> loadWorkspace();

  // Applies a workspace map: record and patient (absent: empty maps),
  // vitals (absent: kept), macros (each list of maps under its key; anything
  // else empties them) and the seven lists (absent: empty). isSaving and the
  // messages stay. Throws FormatError, leaving the state, when "record",
  // "patient" or a list key holds another kind of value, or a macro is not
  // a map.
  void applyWorkspaceData(const Json& workspace);

  void clearMessages();

  // Every write below tells what became of it (core/offline/write_report.h):
  // successMessage is the write's text once posted and the shared queued
  // text (write_texts::queued) while it waits in the outbox; errorMessage is
  // the refusal's or failure's message.

  // Completes the visit: isSaving while it runs and both messages cleared;
  // the payload (the workspace form) gets "appointment_status" "completed"
  // unless it has one and the visit's "appointment_id", and goes to
  // DoctorEmrRepository::saveClinicalRecord. Posted or queued: record
  // becomes the merged record that was stored and successMessage says so;
  // refused or failed: errorMessage says why. Answers the save's report.
  QCoro::Task<WriteReport> saveConsultation(Json payload);

  // Removes the order `itemId` of `kind` (a key of kWorkspaceItemKinds,
  // workspace_items.h) from the visit. At once: every row of the kind's list
  // whose "id", "rx_id" or "offline_id" reads as the number leaves the state
  // and the visit's copy in "offline_clinical_records". Then
  // DoctorEmrRepository::deleteItem tells the server. Posted or queued:
  // successMessage says so. Refused: the rows come back (in the state and
  // the stored copy, unless something changed that list since) and
  // errorMessage gives the server's reason. An unknown kind does nothing.
  // Never throws.
  QCoro::Task<> deleteWorkspaceItem(QString kind, qint64 itemId);

  // Saves the patient's safety alerts (`alerts`: "allergies",
  // "chronic_conditions", "special_notes", as typed) through
  // DoctorEmrRepository::updatePatientAlerts for the patient summary's
  // "patient_id", else its "id". Without a summary or either key: nothing
  // is sent or said, nullopt. Posted or queued: the three values go into
  // the patient summary (and the visit's stored copy) and successMessage
  // says so. Refused: errorMessage gives the server's reason and the
  // summary stays. Answers the write's outcome; never throws.
  QCoro::Task<std::optional<WriteOutcome>> saveSafetyAlerts(Json alerts);
  // --- referrals -------------------------------------------------------------------
  // Refers the visit's patient: `referral` holds "target_specialty",
  // "target_doctor", "reason_for_referral" and "urgency"; "record_id" (the
  // record's "id", else the appointment) and "patient_id" (the patient's
  // "patient_id", else its "id", else null) are added. The item joins
  // referrals at once (not the stored workspace), then
  // DoctorEmrRepository::postReferral sends it. Posted or queued:
  // successMessage says so. Refused: the item leaves the list again and the
  // caller, which keeps its form open, shows outcome.message(). Answers the
  // write's outcome; never throws.
  QCoro::Task<WriteOutcome> addReferral(Json referral);
  // --- end of referrals -------------------------------------------------------------

  // --- order additions -------------------------------------------------------
  // Adds one order of `kind` ("prescription", "lab", "radiology",
  // "procedure", "device"; another kind adds nothing and is answered
  // refused) to the visit. `item` is the kind's payload
  // (clinicalOrderPayload); it gets "offline_id" (a new UUID) and "id" (its
  // own, else the same UUID), and a prescription "rx_id" (another UUID) and
  // "status" "queued (offline)", before anything is published, so the state,
  // the stored copy and the posted body carry the same values.
  //  1. At once: the item is appended to the kind's list of the state; a
  //     prescription also replaces the "prescriptions" of the visit's copy in
  //     "offline_clinical_records" by that list (a failure is logged).
  //  2. The kind's DoctorEmrRepository addition posts it under
  //     workspaceRecordId(), or queues it.
  //  3. Posted or queued: successMessage is the kind's text. Refused (the
  //     server turned it down, or the outbox could not keep it): the item
  //     leaves the state and the stored copy again (matched by "offline_id")
  //     and errorMessage gives the reason.
  // While the record waits for its server number (workspaceRecordId() is
  // none) nothing is added or sent: errorMessage says so and the answer is
  // refused. Never throws.
  QCoro::Task<WriteOutcome> addOrderItem(QString kind, Json item);
  QCoro::Task<WriteOutcome> addPrescriptionItem(Json item);
  QCoro::Task<WriteOutcome> addLabOrderItem(Json item);
  QCoro::Task<WriteOutcome> addRadiologyOrderItem(Json item);
  QCoro::Task<WriteOutcome> addProcedureItem(Json item);
  QCoro::Task<WriteOutcome> addDeviceOrderItem(Json item);
  // --- end of order additions ------------------------------------------------

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::ClinicalWorkspaceState& state);

 private:
  void setState(ClinicalWorkspaceState next);
  void publishVisit();
  OpenConsultations& consultations() const;

  qint64 appointmentId_;
  Dependencies deps_;
  ClinicalWorkspaceState state_;
};

}  // namespace hc
