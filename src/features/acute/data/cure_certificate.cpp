/*
 * Builds a cure certificate from one JSON row, field by field.
 */
#include "features/acute/data/cure_certificate.h"

namespace hc {

CureCertificate cureCertificateFromJson(const Json& row) {
  CureCertificate c;
  c.certificateId = textOr(row, "certificate_id");
  c.diseaseConditionName = textOr(row, "disease_condition_name");
  // The struct's own default is passed as the fallback, so a row without a classification reads as
  // "complete_cure".
  c.cureClassification = textOr(row, "cure_classification", c.cureClassification);
  c.objectiveProofSummary = textOr(row, "objective_proof_summary");
  c.dateOfGraduation = textOr(row, "date_of_graduation");
  c.verificationHash = textOr(row, "verification_hash");
  // Stays optional, so a missing name remains distinct from a text.
  c.patientName = optionalText(row, "patient_name");
  c.pendingSync = flagOr(row, "_is_offline_mock");
  return c;
}

}  // namespace hc
