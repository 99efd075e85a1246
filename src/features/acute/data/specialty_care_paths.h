#pragma once
// Endpoints and cache boxes of the specialty assessments, cure certificates
// and care protocols. Every id goes into its path through pathSegment().

#include <QString>

namespace hc {

namespace specialty_care {
inline const QString assessmentBox = QStringLiteral("specialty_assessment_ssot");
inline const QString certificateBox = QStringLiteral("specialty_cure_cert_ssot");
inline const QString protocolBox = QStringLiteral("specialty_protocols_ssot");
// "assessment_<record id>", "cure_<patient id>", "protocols_<patient id>".
QString assessmentKey(qint64 recordId);
QString certificatesKey(const QString& patientId);
QString protocolsKey(const QString& patientId);
}  // namespace specialty_care

// "specialties/workspace-assessment/<record id>/".
QString assessmentPath(qint64 recordId);
// "specialties/cure-certificates/<patient id>/".
QString cureCertificatesPath(const QString& patientId);
// "specialties/protocols/<patient id>/".
QString protocolsPath(const QString& patientId);

}  // namespace hc
