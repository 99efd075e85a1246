#pragma once
// A cure certificate: the attestation that a patient was cured of a named
// condition, with its classification, the objective evidence and the date.
//
// Read from the server's list and from the cache box
// "specialty_cure_cert_ssot" ("cure_<patient id>"). A certificate issued on
// this device carries an identifier and a hash made up here and the flag
// "_is_offline_mock": it is pending until the server's own certificate
// replaces it, and can be neither printed nor verified before that.

#include "core/json.h"

#include <QString>

#include <optional>

namespace hc {

struct CureCertificate {
  QString certificateId;
  QString diseaseConditionName;
  QString cureClassification = QStringLiteral("complete_cure");
  QString objectiveProofSummary;
  QString dateOfGraduation;
  QString verificationHash;
  std::optional<QString> patientName;
  // Made on this device ("_is_offline_mock"): the server has not sealed it.
  bool pendingSync = false;

  bool operator==(const CureCertificate&) const = default;
};

// Every present value is read as its text; missing ones keep the defaults
// above. `row` must be a map (the callers skip other rows).
CureCertificate cureCertificateFromJson(const Json& row);

}  // namespace hc
