#include "features/practice/data/doctor_emr_repository.h"

#include "core/network/path_segment.h"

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

QString patientPasswordResetPath(const QString& patientId) {
  return u"doctor/patient/"_s + pathSegment(patientId) + u"/reset-password/"_s;
}

}  // namespace hc
