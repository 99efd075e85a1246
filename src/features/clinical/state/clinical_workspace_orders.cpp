// The order additions of ClinicalWorkspaceNotifier (clinical_workspace_notifier.h).

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/offline/write_report.h"
#include "features/clinical/state/clinical_order_payloads.h"
#include "features/clinical/state/clinical_workspace_notifier.h"
#include "features/clinical/state/workspace_items.h"
#include "features/practice/data/clinical_record_store.h"
#include "features/practice/data/doctor_emr_repository.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace clinical_texts {
// The five success texts, one per order kind. addedText picks one, and reportWrite gets it
// together with the outcome of the write.
const Bilingual prescriptionAdded{u"تم إدراج الوصفة الطبية."_s, u"The prescription was added."_s};
const Bilingual labOrderAdded{u"تم إصدار طلب الفحص المخبري."_s,
                              u"The laboratory order was issued."_s};
const Bilingual radiologyOrderAdded{u"تم إصدار طلب الأشعة."_s,
                                    u"The radiology order was issued."_s};
const Bilingual procedureAdded{u"تم توثيق الإجراء الطبي."_s, u"The procedure was documented."_s};
const Bilingual deviceOrderAdded{u"تم طلب الدعامة/الجهاز."_s, u"The brace/device was ordered."_s};
}  // namespace clinical_texts

namespace {

// A row that is not a map never matches, so code that removes by offline id leaves such rows
// alone.
bool sameOfflineId(const Json& row, const QString& offlineId) {
  return row.is_object() && member(row, "offline_id") == toStd(offlineId);
}

// Sets the "prescriptions" of the visit's stored workspace to `rows`.
void storePrescriptionList(qint64 appointmentId, const std::vector<Json>& rows) {
  try {
    std::optional<Json> stored = storedClinicalWorkspace(appointmentId);
    // With no stored workspace, or one that is not a map, the list goes into a new map. Otherwise
    // the other keys are carried over and only "prescriptions" is replaced.
    Json workspace = stored && stored->is_object() ? *stored : Json::object();
    workspace["prescriptions"] = Json(rows);
    storeClinicalWorkspace(appointmentId, workspace);
  } catch (...) {
    // A failure here is only logged, so a local storage error does not stop addOrderItem from
    // sending the prescription.
    logWarning(u"The prescription could not be kept in this machine's copy of the visit: "_s +
               errorTextQ(std::current_exception()));
  }
}

// Takes the prescription `offlineId` out of the visit's stored workspace.
void forgetStoredPrescription(qint64 appointmentId, const QString& offlineId) {
  try {
    std::optional<Json> stored = storedClinicalWorkspace(appointmentId);
    if (!stored || !stored->is_object()) return;
    const Json& rows = member(*stored, "prescriptions");
    if (!rows.is_array()) return;
    // The list is rebuilt without the row, keeping the order of the others. `rows` refers into
    // *stored, so it must be read to the end before "prescriptions" is replaced.
    Json kept = Json::array();
    for (const Json& row : rows)
      if (!sameOfflineId(row, offlineId)) kept.push_back(row);
    // Equal sizes mean that no row had this id, so the stored copy is not written again.
    if (kept.size() == rows.size()) return;
    (*stored)["prescriptions"] = std::move(kept);
    storeClinicalWorkspace(appointmentId, *stored);
  } catch (...) {
    logWarning(u"A refused prescription stays in this machine's copy of the visit: "_s +
               errorTextQ(std::current_exception()));
  }
}

// A kind outside these five gives nullptr, which addOrderItem turns into a failed write before it
// touches any state.
const Bilingual* addedText(const QString& kind) {
  if (kind == QLatin1String(order_kinds::prescription)) return &clinical_texts::prescriptionAdded;
  if (kind == QLatin1String(order_kinds::lab)) return &clinical_texts::labOrderAdded;
  if (kind == QLatin1String(order_kinds::radiology)) return &clinical_texts::radiologyOrderAdded;
  if (kind == QLatin1String(order_kinds::procedure)) return &clinical_texts::procedureAdded;
  if (kind == QLatin1String(order_kinds::device)) return &clinical_texts::deviceOrderAdded;
  return nullptr;
}

}  // namespace

// Shows the item in its list first, then sends it, and takes it out again if the write was not
// kept. A prescription is also put into the stored workspace before sending.
QCoro::Task<WriteOutcome> ClinicalWorkspaceNotifier::addOrderItem(QString kind, Json item) {
  const Bilingual* doneText = addedText(kind);
  const WorkspaceItemKind* itemKind = workspaceItemKind(kind);
  if (!doneText || !itemKind || !item.is_object()) {
    co_return failedWrite(std::make_exception_ptr(
        FormatError("an order of kind \"" + kind.toStdString() + "\" cannot be added")));
  }
  const bool arabic = isArabicUi();
  // Every repository call below needs the record's server number. Without it the user gets a
  // message, and no row is added, stored or sent.
  const std::optional<qint64> recordId = workspaceRecordId(state_, appointmentId_);
  if (!recordId) {
    setState(state_.copyWith({.errorMessage = clinical_texts::recordPendingSync.pick(arabic)}));
    co_return failedWrite(std::make_exception_ptr(UserFacingError(
        "the visit's record has no server number yet", clinical_texts::recordPendingSync)));
  }

  const UuidGenerator uuids = deps_.uuids ? deps_.uuids : defaultUuidGenerator();
  const bool prescription = kind == QLatin1String(order_kinds::prescription);
  // This id marks the row in the state and in the stored copy, and it is what finds the row again
  // if it must be removed. It replaces any "offline_id" the caller gave.
  const QString offlineId = uuids();
  item["offline_id"] = toStd(offlineId);
  // An "id" the caller gave is kept; a missing or null one becomes the offline id.
  if (member(item, "id").is_null()) item["id"] = toStd(offlineId);
  if (prescription) {
    item["rx_id"] = toStd(uuids());
    item["status"] = kQueuedPrescriptionStatus;
  }

  // A pointer to the state's list for this kind, so adding the row and removing it later work on
  // the same list for all kinds.
  const auto rows = itemKind->rows;
  ClinicalWorkspaceState next = state_;
  (next.*rows).push_back(item);
  setState(std::move(next));
  if (prescription) storePrescriptionList(appointmentId_, state_.prescriptions);

  // The notifier may be destroyed while the write is awaited. What is needed after that point is
  // held in locals: the repository is shared, the appointment id is copied, and `self` tells
  // whether the members may still be used.
  QPointer<ClinicalWorkspaceNotifier> self(this);
  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  const qint64 appointmentId = appointmentId_;
  WriteOutcome outcome;
  try {
    if (prescription) {
      outcome = co_await repository->addPrescription(*recordId, appointmentId, std::move(item));
    } else if (kind == QLatin1String(order_kinds::lab)) {
      outcome = co_await repository->addLabOrder(*recordId, std::move(item));
    } else if (kind == QLatin1String(order_kinds::radiology)) {
      outcome = co_await repository->addRadiologyOrder(*recordId, std::move(item));
    } else if (kind == QLatin1String(order_kinds::procedure)) {
      outcome = co_await repository->addProcedure(*recordId, std::move(item));
    } else {
      outcome = co_await repository->addDeviceOrder(*recordId, std::move(item));
    }
  } catch (...) {
    // A thrown error becomes an outcome too, so it takes the same path below as a failure the
    // repository returns.
    outcome = failedWrite(std::current_exception());
  }
  // Runs before the check of `self` and uses only locals, so a refused prescription leaves the
  // stored copy even when the notifier is gone.
  if (outcome.isRefused() && prescription) forgetStoredPrescription(appointmentId, offlineId);
  if (!self) co_return outcome;

  const WriteReport report = reportWrite(outcome, *doneText, arabic);
  if (!report.kept()) {
    // Starts from the state as it is now, not from the one before the add, so changes made during
    // the wait survive. If the list was [A], C was added and D followed while C was being sent, a
    // failed C leaves [A, D].
    ClinicalWorkspaceState back = state_;
    std::vector<Json>& list = back.*rows;
    std::erase_if(list, [&offlineId](const Json& row) { return sameOfflineId(row, offlineId); });
    back.errorMessage = report.error();
    setState(std::move(back));
  } else {
    setState(state_.copyWith({.successMessage = report.success()}));
  }
  co_return outcome;
}

// This method and the four after it are not coroutines themselves: each fixes the kind and hands
// back the task of addOrderItem, with its checks and its removal of failed rows.
QCoro::Task<WriteOutcome> ClinicalWorkspaceNotifier::addPrescriptionItem(Json item) {
  return addOrderItem(QString::fromLatin1(order_kinds::prescription), std::move(item));
}
QCoro::Task<WriteOutcome> ClinicalWorkspaceNotifier::addLabOrderItem(Json item) {
  return addOrderItem(QString::fromLatin1(order_kinds::lab), std::move(item));
}
QCoro::Task<WriteOutcome> ClinicalWorkspaceNotifier::addRadiologyOrderItem(Json item) {
  return addOrderItem(QString::fromLatin1(order_kinds::radiology), std::move(item));
}
QCoro::Task<WriteOutcome> ClinicalWorkspaceNotifier::addProcedureItem(Json item) {
  return addOrderItem(QString::fromLatin1(order_kinds::procedure), std::move(item));
}
QCoro::Task<WriteOutcome> ClinicalWorkspaceNotifier::addDeviceOrderItem(Json item) {
  return addOrderItem(QString::fromLatin1(order_kinds::device), std::move(item));
}

}  // namespace hc
