/*
 * Holds the state of one visit's workspace and moves it between this machine's boxes, the server
 * and the open consultations. Construction fills the state from local data; loadWorkspace later
 * replaces it with the server's reply, and both go through applyWorkspaceData, which reads the
 * whole map before it changes the state and publishes the visit. Deletions and referrals change
 * the state first and undo it on refusal, while a saved consultation and safety alerts enter the
 * state only after the write is kept. The notifier can be destroyed while a coroutine here waits,
 * so each one checks a QPointer before it touches members again.
 */
#include "features/clinical/state/clinical_workspace_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/offline/write_report.h"
#include "core/storage/encrypted_storage.h"
#include "features/clinical/state/workspace_items.h"
#include "features/practice/data/clinical_record_store.h"
#include "features/practice/data/doctor_emr_repository.h"
#include "features/practice/state/open_consultations.h"

#include <QPointer>

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace clinical_texts {
const Bilingual consultationSaved{u"تم حفظ وتحديث السجل السريري بنجاح."_s,
                                  u"The clinical record was saved and updated."_s};
const Bilingual itemDeleted{u"تم حذف العنصر بنجاح."_s, u"The item was deleted."_s};
const Bilingual alertsSaved{u"تم تحديث تنبيهات السلامة للمريض."_s,
                            u"The patient's safety alerts were updated."_s};
}  // namespace clinical_texts

namespace {

// Gives a workspace built from a cached row an empty array under each list key; applyWorkspaceData
// spells out the same seven keys itself.
constexpr std::string_view kWorkspaceLists[] = {
    "prescriptions", "lab_orders", "radiology_orders", "procedures",
    "device_orders", "referrals",  "past_records"};

// The check-in vitals of a cached row: row key -> vitals key.
constexpr std::pair<std::string_view, std::string_view> kRowVitals[] = {
    {"vitals_temperature", "temperature"},
    {"vitals_systolic_bp", "systolic_bp"},
    {"vitals_diastolic_bp", "diastolic_bp"},
    {"vitals_pulse_rate", "pulse_rate"},
    {"vitals_spo2", "spo2"},
    {"vitals_weight_kg", "weight_kg"},
    {"vitals_blood_glucose", "blood_glucose"}};

// A map of the workspace: absent or null gives an empty map; another kind
// of value is a format error.
Json workspaceMap(const Json& workspace, std::string_view key) {
  const Json& value = member(workspace, key);
  if (value.is_null()) return Json::object();
  if (!value.is_object()) throw FormatError("workspace: \"" + std::string(key) + "\" is not a map");
  return value;
}

// Absent or null gives an empty list and another kind of value throws, as with workspaceMap. The
// elements are copied whatever kind they are.
std::vector<Json> workspaceList(const Json& workspace, std::string_view key) {
  const Json& value = member(workspace, key);
  if (value.is_null()) return {};
  if (!value.is_array()) throw FormatError("workspace: \"" + std::string(key) + "\" is not a list");
  return std::vector<Json>(value.begin(), value.end());
}

// Field key -> its macros: only lists count, and each macro must be a map.
Json workspaceMacros(const Json& workspace) {
  // Leniency stops at the macros themselves. A "macros" that is no map gives an empty one and a
  // field without a list is skipped, so {"a": [{}], "b": 5} keeps only "a", but a macro that is
  // not a map throws and rejects the whole workspace.
  Json macros = Json::object();
  const Json& given = member(workspace, "macros");
  if (!given.is_object()) return macros;
  for (const auto& [field, list] : given.items()) {
    if (!list.is_array()) continue;
    Json copies = Json::array();
    for (const Json& macro : list) {
      if (!macro.is_object()) throw FormatError("workspace: a macro is not a map");
      copies.push_back(macro);
    }
    macros[field] = std::move(copies);
  }
  return macros;
}

// The open box `name`, or nullopt when it is not open (nothing is opened).
std::optional<JsonBox> openCoreBoxIfOpen(std::string_view name) {
  // Storage is asked for only once it is known to exist, and the box only once it is known to be
  // open. Several callers ignore the box itself and use the answer as a guard before they read or
  // write the stored workspace.
  if (!hasEncryptedStorage()) return std::nullopt;
  EncryptedStorage& storage = encryptedStorage();
  if (!storage.zorel().isBoxOpen(name)) return std::nullopt;
  // The length is passed explicitly because a string_view need not end in a null character.
  return storage.coreBox(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

// The workspace a cached row gives before the server answers.
Json workspaceOfCachedRow(const Json& row, qint64 appointmentId) {
  const QString complaint = textOr(row, "chief_complaint");
  Json record = Json::object();
  // The row carries no consultation record, so the appointment's number serves as the record's
  // "id". That makes workspaceRecordId and publishVisit give the appointment number until a real
  // record arrives.
  record["id"] = appointmentId;
  record["appointment_id"] = appointmentId;
  record["primary_diagnosis"] = toStd(complaint);
  record["history_of_present_illness"] = toStd(complaint);
  record["general_examination"] = "";
  record["treatment_notes"] = "";
  record["educational_notes"] = "";

  Json patient = member(row, "patient");
  if (!patient.is_object()) {
    const Json& patientId = member(row, "patient_id");
    const Json id = patientId.is_null() ? Json(toStd(QString::number(appointmentId))) : patientId;
    patient = Json::object();
    patient["id"] = id;
    patient["patient_id"] = id;
    patient["full_name"] = toStd(textOr(row, "patient_name", u"Patient"_s));
    patient["phone"] = toStd(textOr(row, "patient_phone"));
  }

  Json vitals = Json::object();
  vitals["appointment_id"] = appointmentId;
  for (const auto& [rowKey, vitalsKey] : kRowVitals) {
    const Json& value = member(row, rowKey);
    if (!value.is_null()) vitals[vitalsKey] = value;
  }

  Json workspace = Json::object();
  workspace["record"] = std::move(record);
  workspace["patient"] = std::move(patient);
  workspace["vitals"] = std::move(vitals);
  workspace["macros"] = Json::object();
  for (std::string_view list : kWorkspaceLists) workspace[list] = Json::array();
  return workspace;
}

// The rows of `rows` that do not name `itemId`.
std::vector<Json> withoutItem(const std::vector<Json>& rows, qint64 itemId) {
  // Every matching row goes, so an item listed twice disappears twice; the rest keep their order.
  std::vector<Json> kept;
  for (const Json& row : rows)
    if (!rowNamesItem(row, itemId)) kept.push_back(row);
  return kept;
}

// Removes `itemId` from the list `listKey` of the visit's stored workspace;
// answers a step that puts the list back (unless it changed since), or an
// empty one when nothing was stored or removed. Never throws.
std::function<void()> removeStoredItem(qint64 appointmentId, std::string_view listKey,
                                       qint64 itemId) {
  try {
    if (!openCoreBoxIfOpen(core_boxes::offlineClinicalRecords)) return {};
    std::optional<Json> stored = storedClinicalWorkspace(appointmentId);
    if (!stored || !stored->is_object()) return {};
    // This has to be a copy: the list inside `stored` is overwritten below, while the undo step
    // still needs the old rows.
    const Json before = member(*stored, listKey);
    if (!before.is_array()) return {};
    Json after = Json::array();
    for (const Json& row : before)
      if (!rowNamesItem(row, itemId)) after.push_back(row);
    // Equal sizes mean that no row matched, so nothing is written and there is nothing to undo.
    if (after.size() == before.size()) return {};
    (*stored)[listKey] = after;
    storeClinicalWorkspace(appointmentId, *stored);
    // The step may run long after this call returns, so it owns its key as a string instead of
    // holding a view of the caller's text.
    const std::string key(listKey);
    return [appointmentId, key, before, after] {
      try {
        // The workspace is read again rather than captured, so changes made to its other keys in
        // the meantime survive the undo.
        std::optional<Json> now = storedClinicalWorkspace(appointmentId);
        // The old list returns only if the stored one is still exactly what the deletion left. If
        // [A, B] became [A] and has since grown to [A, C], writing [A, B] back would lose C.
        if (!now || !now->is_object() || member(*now, key) != after) return;
        (*now)[key] = before;
        storeClinicalWorkspace(appointmentId, *now);
      } catch (...) {
        logWarning(u"A refused deletion could not be put back on this machine: "_s +
                   errorTextQ(std::current_exception()));
      }
    };
  } catch (...) {
    logWarning(u"The deleted item stays in this machine's copy of the visit: "_s +
               errorTextQ(std::current_exception()));
    return {};
  }
}

}  // namespace

ClinicalWorkspaceNotifier::ClinicalWorkspaceNotifier(qint64 appointmentId, Dependencies deps,
                                                     QObject* parent)
    : QObject(parent), appointmentId_(appointmentId), deps_(std::move(deps)) {
  QPointer<ClinicalWorkspaceNotifier> self(this);
  // Attaching comes before hydration because hydration may already publish the visit. The callback
  // holds a QPointer, so a reload asked for after the notifier is gone does nothing.
  consultations().attach(appointmentId_, this, [self] {
    if (self) fireAndForget(self->loadWorkspace());
  });
  hydrateFromOfflineRecords();
}

OpenConsultations& ClinicalWorkspaceNotifier::consultations() const {
  return deps_.consultations ? *deps_.consultations : openConsultations();
}

// The state is replaced before the signal goes out, so a slot that calls state() sees the same
// values it was handed.
void ClinicalWorkspaceNotifier::setState(ClinicalWorkspaceState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

void ClinicalWorkspaceNotifier::hydrateFromOfflineRecords() {
  try {
    if (openCoreBoxIfOpen(core_boxes::offlineClinicalRecords)) {
      const std::optional<Json> stored = storedClinicalWorkspace(appointmentId_);
      if (stored && stored->is_object()) {
        // A stored workspace ends the search here; the appointment rows are consulted only when no
        // such map exists or its box is not open.
        applyWorkspaceData(*stored);
        return;
      }
    }
    const std::optional<JsonBox> cache = openCoreBoxIfOpen(core_boxes::emrOfflineCache);
    if (!cache) return;
    const Json rows = cache->get(u"appointments"_s, Json::array());
    if (!rows.is_array()) return;
    for (const Json& row : rows) {
      if (!row.is_object()) continue;
      const Json& id = member(row, "id");
      if (!namesAppointment(id.is_null() ? member(row, "appointment_id") : id, appointmentId_))
        continue;
      applyWorkspaceData(workspaceOfCachedRow(row, appointmentId_));
      // applyWorkspaceData resets this flag to false, so it must be set afterwards. Listeners
      // therefore get two signals for a cached row, the first without the flag.
      setState(state_.copyWith({.recordFromCachedRow = true}));
      return;
    }
  } catch (...) {
    logWarning(u"Instant memory hydration skipped: "_s + errorTextQ(std::current_exception()));
  }
}

QCoro::Task<> ClinicalWorkspaceNotifier::loadWorkspace() {
  QPointer<ClinicalWorkspaceNotifier> self(this);
  // The coroutine keeps its own share of the client and its own copy of the number, so both
  // outlive the notifier if it is destroyed while the request runs.
  const std::shared_ptr<ApiClient> client = deps_.client;
  const qint64 appointmentId = appointmentId_;
  Json data;
  try {
    RequestOptions options{.headers = {}, .sendTimeout = 4s, .receiveTimeout = 4s};
    QueryParams none;
    const ApiReply reply =
        co_await client->get(workspacePath(appointmentId), std::move(none), std::move(options));
    if (member(reply.body, "status") != "success") co_return;
    data = member(reply.body, "data");
  } catch (...) {
    co_return;  // the state keeps what the local read gave
  }
  // Past the wait `this` may be gone, so `self` is tested before any member is used.
  if (!self || !data.is_object()) co_return;
  try {
    // Applying comes before storing so that it also acts as the check: a malformed workspace
    // throws here and never replaces the copy on this machine.
    applyWorkspaceData(data);
  } catch (...) {
    co_return;
  }
  try {
    storeClinicalWorkspace(appointmentId, data);
  } catch (...) {
    logWarning(u"The loaded workspace could not be kept on this machine: "_s +
               errorTextQ(std::current_exception()));
  }
}

void ClinicalWorkspaceNotifier::applyWorkspaceData(const Json& workspace) {
  if (!workspace.is_object()) throw FormatError("workspace: not a map");
  // Everything that can be rejected is read into `changes` first. A FormatError therefore leaves
  // before setState, and the state is never half replaced.
  ClinicalWorkspaceState::Changes changes{
      .record = workspaceMap(workspace, "record"),
      .recordFromCachedRow = false,
      .patient = workspaceMap(workspace, "patient"),
      .macros = workspaceMacros(workspace),
      .prescriptions = workspaceList(workspace, "prescriptions"),
      .labOrders = workspaceList(workspace, "lab_orders"),
      .radiologyOrders = workspaceList(workspace, "radiology_orders"),
      .procedures = workspaceList(workspace, "procedures"),
      .deviceOrders = workspaceList(workspace, "device_orders"),
      .referrals = workspaceList(workspace, "referrals"),
      .pastRecords = workspaceList(workspace, "past_records"),
  };
  // The field is set only for a map; left unset, copyWith keeps the vitals already shown.
  if (const Json& vitals = member(workspace, "vitals"); vitals.is_object())
    changes.vitals = VisitVitals::fromJson(vitals);
  setState(state_.copyWith(std::move(changes)));
  // publishVisit reads state_, so it has to follow setState.
  publishVisit();
}

void ClinicalWorkspaceNotifier::publishVisit() {
  // One side of the conditional is a temporary, so the result is a copy of the record whose life
  // the reference extends to the end of the method.
  const Json& record = state_.record ? *state_.record : Json();
  const Json& patient = state_.patient ? *state_.patient : Json();
  OpenConsultation visit;
  visit.appointmentId = appointmentId_;
  // A record without an "id" that reads as a whole number, such as one holding a UUID, is
  // published with record id 0.
  visit.recordId = readWholeNumber(member(record, "id")).value_or(0);
  visit.patientId = textOr(patient, "patient_id", textOr(patient, "id"));
  // The fallbacks run from the outside in: the patient's "full_name", then its "name", then the
  // record's "patient_name".
  visit.patientName =
      textOr(patient, "full_name", textOr(patient, "name", textOr(record, "patient_name")));
  consultations().publish(this, visit);
}

void ClinicalWorkspaceNotifier::clearMessages() {
  // A field left out of the changes keeps its old value, so dropping a message takes an explicit
  // flag.
  setState(state_.copyWith({.clearError = true, .clearSuccess = true}));
}

QCoro::Task<WriteReport> ClinicalWorkspaceNotifier::saveConsultation(Json payload) {
  QPointer<ClinicalWorkspaceNotifier> self(this);
  setState(state_.copyWith({.isSaving = true, .clearError = true, .clearSuccess = true}));
  if (!payload.is_object()) payload = Json::object();
  // A status given by the form is respected, but "appointment_id" is always overwritten with this
  // visit's number.
  if (member(payload, "appointment_status").is_null()) payload["appointment_status"] = "completed";
  payload["appointment_id"] = appointmentId_;

  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  std::optional<ClinicalRecordSave> saved;
  std::exception_ptr failure;
  try {
    saved = co_await repository->saveClinicalRecord(appointmentId_, std::move(payload));
  } catch (...) {
    // The exception is kept so that a thrown failure and a returned outcome share one path through
    // reportWrite. After the try block exactly one of `failure` and `saved` is set.
    failure = std::current_exception();
  }
  const WriteOutcome outcome = failure ? failedWrite(failure) : saved->outcome;
  const WriteReport report = reportWrite(outcome, clinical_texts::consultationSaved, isArabicUi());
  // The caller still gets the report when the notifier is gone; only the state update is skipped.
  if (!self) co_return report;
  if (!report.kept()) {
    setState(state_.copyWith({.isSaving = false, .errorMessage = report.error()}));
  } else {
    // This branch reads `saved`, which is empty after a throw, so it relies on failedWrite giving
    // an outcome that does not count as kept.
    setState(state_.copyWith({.isSaving = false,
                              .record = std::move(saved->record),
                              .recordFromCachedRow = false,
                              .successMessage = report.success()}));
  }
  co_return report;
}

QCoro::Task<> ClinicalWorkspaceNotifier::deleteWorkspaceItem(QString kind, qint64 itemId) {
  const WorkspaceItemKind* itemKind = workspaceItemKind(kind);
  if (!itemKind) co_return;
  QPointer<ClinicalWorkspaceNotifier> self(this);
  // A pointer to the state's member for this kind, so the code below handles whichever list the
  // kind uses without a branch per kind.
  const auto rows = itemKind->rows;

  // Both versions are kept across the wait: `before` to bring the rows back, `after` to tell
  // whether the list changed meanwhile.
  const std::vector<Json> before = state_.*rows;
  const std::vector<Json> after = withoutItem(before, itemId);
  ClinicalWorkspaceState next = state_;
  next.*rows = after;
  setState(std::move(next));
  const std::function<void()> restoreStored =
      removeStoredItem(appointmentId_, itemKind->listKey, itemId);

  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  const WriteOutcome outcome = co_await settleWrite(repository->deleteItem(kind, itemId));
  // The undo runs before the `self` test on purpose: the step holds only values, so a refused
  // deletion is put back in the stored copy even if the notifier was destroyed during the wait.
  if (outcome.isRefused() && restoreStored) restoreStored();
  if (!self) co_return;

  const WriteReport report = reportWrite(outcome, clinical_texts::itemDeleted, isArabicUi());
  if (!report.kept()) {
    ClinicalWorkspaceState restored = state_;
    // The rows return only if the list is still what the deletion left. If deleting 5 from [5, 6]
    // gave [6] and a reload has since made it [6, 7], the newer list stays and only the error is
    // shown.
    if (restored.*rows == after) restored.*rows = before;
    restored.errorMessage = report.error();
    setState(std::move(restored));
  } else {
    setState(state_.copyWith({.successMessage = report.success()}));
  }
}

namespace {
constexpr std::string_view kSafetyAlertKeys[] = {"allergies", "chronic_conditions",
                                                 "special_notes"};
}  // namespace

QCoro::Task<std::optional<WriteOutcome>> ClinicalWorkspaceNotifier::saveSafetyAlerts(Json alerts) {
  const Json& patient = state_.patient ? *state_.patient : Json();
  const QString patientId = textOr(patient, "patient_id", textOr(patient, "id"));
  // nullopt tells the caller that nothing was sent, which a refused outcome could not express.
  if (patientId.isEmpty()) co_return std::nullopt;
  Json body = Json::object();
  // Only these three keys are copied, each as text, so other entries in `alerts` go neither to the
  // server nor into the summary.
  for (std::string_view key : kSafetyAlertKeys) body[key] = toStd(textOr(alerts, key));

  QPointer<ClinicalWorkspaceNotifier> self(this);
  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  const qint64 appointmentId = appointmentId_;
  const WriteOutcome outcome = co_await repository->updatePatientAlerts(patientId, body);
  // The stored copy is updated before the `self` test and with local values only, so alerts that
  // were posted or queued reach it even when the notifier is gone.
  if (!outcome.isRefused()) {
    try {
      std::optional<Json> stored;
      if (openCoreBoxIfOpen(core_boxes::offlineClinicalRecords))
        stored = storedClinicalWorkspace(appointmentId);
      // Only an existing patient map is amended; a visit without a stored copy does not get one
      // from here.
      if (stored && stored->is_object() && member(*stored, "patient").is_object()) {
        for (std::string_view key : kSafetyAlertKeys) (*stored)["patient"][key] = body[key];
        storeClinicalWorkspace(appointmentId, *stored);
      }
    } catch (...) {
      logWarning(u"The saved alerts could not be kept in this machine's copy of the visit: "_s +
                 errorTextQ(std::current_exception()));
    }
  }
  if (!self) co_return outcome;

  const WriteReport report = reportWrite(outcome, clinical_texts::alertsSaved, isArabicUi());
  if (!report.kept()) {
    setState(state_.copyWith({.errorMessage = report.error()}));
  } else {
    // The summary is taken from the state as it is now, not from the one read before the wait, so
    // a reload in between keeps its other fields.
    Json summary = state_.patient ? *state_.patient : Json::object();
    for (std::string_view key : kSafetyAlertKeys) summary[key] = body[key];
    setState(state_.copyWith({.patient = std::move(summary), .successMessage = report.success()}));
  }
  co_return outcome;
}

// --- referrals -------------------------------------------------------------------

namespace clinical_texts {
const Bilingual referralSent{u"تم إرسال الإحالة الطبية."_s, u"The clinical referral was sent."_s};
}  // namespace clinical_texts

QCoro::Task<WriteOutcome> ClinicalWorkspaceNotifier::addReferral(Json referral) {
  QPointer<ClinicalWorkspaceNotifier> self(this);
  if (!referral.is_object()) referral = Json::object();
  const Json recordId = state_.record ? member(*state_.record, "id") : Json();
  // With a record "id" of 31 and appointment 7 the referral carries 31; with a null "id" or no
  // record it carries 7.
  referral["record_id"] = recordId.is_null() ? Json(appointmentId_) : recordId;
  const Json patient = state_.patient ? *state_.patient : Json::object();
  const Json& patientKey = member(patient, "patient_id");
  referral["patient_id"] = patientKey.is_null() ? member(patient, "id") : patientKey;

  std::vector<Json> referrals = state_.referrals;
  // The identifiers are filled in before the item joins the list, because a refusal later finds it
  // by comparing whole values with `referral`.
  referrals.push_back(referral);
  setState(state_.copyWith({.referrals = std::move(referrals)}));

  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  const WriteOutcome outcome = co_await settleWrite(repository->postReferral(referral));
  if (!self) co_return outcome;

  // No errorMessage is set on refusal, since the caller shows the outcome's message beside its
  // open form.
  if (outcome.isRefused()) {
    // The last copy of the item leaves the list; the rest stays as it is now.
    ClinicalWorkspaceState next = state_;
    // The search runs from the end, so if an equal referral was already listed, the earlier one
    // stays and the newer one goes.
    for (auto it = next.referrals.rbegin(); it != next.referrals.rend(); ++it) {
      if (*it == referral) {
        // A reverse iterator's base() lies one place after its element, hence the extra step: in
        // [A, B], rbegin().base() is the end, while std::next(rbegin()).base() points at B.
        next.referrals.erase(std::next(it).base());
        // Erasing invalidates the iterators the loop uses, so it must stop here.
        break;
      }
    }
    setState(std::move(next));
  } else {
    const WriteReport report = reportWrite(outcome, clinical_texts::referralSent, isArabicUi());
    setState(state_.copyWith({.successMessage = report.success()}));
  }
  co_return outcome;
}

}  // namespace hc
