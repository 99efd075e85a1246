#include "features/practice/data/doctor_emr_repository.h"

#include "core/network/path_segment.h"
#include "features/practice/data/catalog_search.h"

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

QString deleteItemPath(const QString& kind, qint64 itemId) {
  return u"doctor/workspace/delete-"_s + pathSegment(kind) + u"-ajax/"_s +
         pathSegment(QString::number(itemId)) + u"/"_s;
}

QCoro::Task<WriteOutcome> DoctorEmrRepository::deleteItem(QString kind, qint64 itemId) {
  QString path;
  try {
    path = deleteItemPath(kind, itemId);
  } catch (...) {
    WriteOutcome refused;
    refused.failure = std::current_exception();
    co_return refused;
  }
  co_return co_await postOrQueue(std::move(path), Json::object(), kItemDeletePriority);
}

QCoro::Task<WriteOutcome> DoctorEmrRepository::postReferral(Json referral) {
  co_return co_await postOrQueue(u"doctor/referrals/"_s, std::move(referral), kReferralPriority);
}

QString patientPasswordResetPath(const QString& patientId) {
  return u"doctor/patient/"_s + pathSegment(patientId) + u"/reset-password/"_s;
}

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
QCoro::Task<std::vector<Json>> DoctorEmrRepository::fetchProcedureCatalog(QString query) {
  return fetchCatalog(QString::fromLatin1(kProcedureCatalogPath), {{u"q"_s, std::move(query)}});
}

}  // namespace hc
