/*
 * Builds the request paths of the doctor's workspace, sends its writes and fetches the order
 * catalogues. Writes go through postOrQueue with a priority for their type and come back as a
 * WriteOutcome; catalogue reads go through fetchCatalog. Ids and item kinds pass through
 * pathSegment before they enter a path. Among the order additions, only addPrescription also
 * updates the visit's stored workspace, and it does so before sending.
 */
#include "features/practice/data/doctor_emr_repository.h"

#include "core/app_logger.h"
#include "core/network/path_segment.h"
#include "core/uuid.h"
#include "features/practice/data/catalog_search.h"
#include "features/practice/data/clinical_record_store.h"

#include <exception>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

QString appointmentStatusPath(qint64 appointmentId) {
  return u"appointments/"_s + pathSegment(QString::number(appointmentId)) + u"/status/"_s;
}

QString counterReportPath(qint64 referralId) {
  return u"doctor/referrals/"_s + pathSegment(QString::number(referralId)) + u"/counter-report/"_s;
}

QString workspacePath(qint64 appointmentId) {
  return u"doctor/workspace/"_s + pathSegment(QString::number(appointmentId)) + u"/"_s;
}

// The kind is part of the segment's name: kind "lab" with item 7 gives
// "doctor/workspace/delete-lab-ajax/7/".
QString deleteItemPath(const QString& kind, qint64 itemId) {
  return u"doctor/workspace/delete-"_s + pathSegment(kind) + u"-ajax/"_s +
         pathSegment(QString::number(itemId)) + u"/"_s;
}

QCoro::Task<WriteOutcome> DoctorEmrRepository::deleteItem(QString kind, qint64 itemId) {
  QString path;
  // An error while building the path is returned as the outcome's failure, so the caller finds it
  // where it looks for failed writes. Nothing is sent or queued in that case.
  try {
    path = deleteItemPath(kind, itemId);
  } catch (...) {
    WriteOutcome refused;
    refused.failure = std::current_exception();
    co_return refused;
  }
  co_return co_await postOrQueue(std::move(path), Json::object(), kItemDeletePriority);
}

// --- order additions -----------------------------------------------------------

namespace {

// Takes the record id, whereas workspacePath takes the appointment id, and the two must not be
// swapped. `action` is appended as it is and has to bring its own closing slash: record 12 with
// "add-lab-ajax/" gives "doctor/workspace/12/add-lab-ajax/".
QString workspaceItemPath(qint64 recordId, const QString& action) {
  return u"doctor/workspace/"_s + pathSegment(QString::number(recordId)) + u'/' + action;
}

// Puts `item` into the prescriptions of the visit's stored workspace, once.
void keepPrescriptionLocally(qint64 appointmentId, const Json& item) {
  std::optional<Json> stored = storedClinicalWorkspace(appointmentId);
  // A stored value that is not a map counts as absent and is replaced whole by the write at the
  // end.
  Json workspace = stored && stored->is_object() ? *stored : Json::object();
  const Json& given = member(workspace, "prescriptions");
  // The list is a copy, because `given` refers into the workspace that is changed below.
  Json list = given.is_array() ? given : Json::array();
  const Json& offlineId = member(item, "offline_id");
  bool replaced = false;
  for (Json& row : list) {
    // A row with the same "offline_id" is replaced in its place, so keeping an item again does not
    // double it. An item without that id matches nothing and is appended each time.
    if (!offlineId.is_null() && member(row, "offline_id") == offlineId) {
      row = item;
      replaced = true;
      break;
    }
  }
  if (!replaced) list.push_back(item);
  workspace["prescriptions"] = std::move(list);
  storeClinicalWorkspace(appointmentId, workspace);
}

}  // namespace

QString addPrescriptionPath(qint64 recordId) {
  return workspaceItemPath(recordId, u"add-prescription-ajax/"_s);
}
QString addLabPath(qint64 recordId) {
  return workspaceItemPath(recordId, u"add-lab-ajax/"_s);
}
QString addRadiologyPath(qint64 recordId) {
  return workspaceItemPath(recordId, u"add-radiology-ajax/"_s);
}
// Procedures and devices use actions without the "-ajax" ending that the other three have.
QString addProcedurePath(qint64 recordId) {
  return workspaceItemPath(recordId, u"add-procedure/"_s);
}
QString addDevicePath(qint64 recordId) {
  return workspaceItemPath(recordId, u"add-device/"_s);
}

QCoro::Task<WriteOutcome> DoctorEmrRepository::addPrescription(qint64 recordId,
                                                               qint64 appointmentId, Json item) {
  // The id and status are filled in before the item is kept and sent, so the local copy and the
  // request carry the same ones. Values the caller already set are left alone.
  if (member(item, "rx_id").is_null()) item["rx_id"] = toStd(newUuidV4());
  if (member(item, "status").is_null()) item["status"] = kQueuedPrescriptionStatus;
  // The local copy is secondary: when it cannot be written, the failure is logged and the
  // prescription still goes out.
  try {
    keepPrescriptionLocally(appointmentId, item);
  } catch (...) {
    logWarning(u"The prescription could not be kept in this machine's copy of the visit: "_s +
               errorTextQ(std::current_exception()));
  }
  co_return co_await postOrQueue(addPrescriptionPath(recordId), std::move(item),
                                 kPrescriptionAddPriority);
}

// Not a coroutine itself but a plain hand-over of postOrQueue's task. Unlike addPrescription, it
// leaves the stored workspace unchanged, as do the three additions below.
QCoro::Task<WriteOutcome> DoctorEmrRepository::addLabOrder(qint64 recordId, Json item) {
  return postOrQueue(addLabPath(recordId), std::move(item), kOrderAddPriority);
}

QCoro::Task<WriteOutcome> DoctorEmrRepository::addRadiologyOrder(qint64 recordId, Json item) {
  return postOrQueue(addRadiologyPath(recordId), std::move(item), kOrderAddPriority);
}

QCoro::Task<WriteOutcome> DoctorEmrRepository::addProcedure(qint64 recordId, Json item) {
  return postOrQueue(addProcedurePath(recordId), std::move(item), kProcedureAddPriority);
}

QCoro::Task<WriteOutcome> DoctorEmrRepository::addDeviceOrder(qint64 recordId, Json item) {
  return postOrQueue(addDevicePath(recordId), std::move(item), kOrderAddPriority);
}

// --- end of order additions -------------------------------------------------------

QString patientPasswordResetPath(const QString& patientId) {
  // The patient id is free text here, so unlike the numeric ids it may hold characters with a
  // meaning in a path.
  return u"doctor/patient/"_s + pathSegment(patientId) + u"/reset-password/"_s;
}

// Passes no parameters, so narrowing the rows to a search text is left to the caller; the next
// three fetches work the same way.
QCoro::Task<std::vector<Json>> DoctorEmrRepository::fetchMedicationCatalog() {
  return fetchCatalog(QString::fromLatin1(kMedicationCatalogPath), {});
}
QCoro::Task<std::vector<Json>> DoctorEmrRepository::fetchLabCatalog() {
  return fetchCatalog(QString::fromLatin1(kLabCatalogPath), {});
}
QCoro::Task<std::vector<Json>> DoctorEmrRepository::fetchRadiologyCatalog() {
  return fetchCatalog(QString::fromLatin1(kRadiologyCatalogPath), {});
}
QCoro::Task<std::vector<Json>> DoctorEmrRepository::fetchDeviceCatalog() {
  return fetchCatalog(QString::fromLatin1(kDeviceCatalogPath), {});
}
// The one catalogue fetch that passes the typed text on, as "q", and so leaves the matching to the
// server.
QCoro::Task<std::vector<Json>> DoctorEmrRepository::fetchProcedureCatalog(QString query) {
  return fetchCatalog(QString::fromLatin1(kProcedureCatalogPath), {{u"q"_s, std::move(query)}});
}

}  // namespace hc
