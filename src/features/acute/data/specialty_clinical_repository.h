#pragma once
// The data access of the specialty features: drug-safety checks of the
// consultation, the ICU and labour charts, the decision-support scores,
// consent, cure certificates, specialty assessments and care protocols.
//
// One instance serves the application, built by the service locator
// (registerAcuteRepositories) over the shared ApiClient, the SyncEngine's
// outbox and the UUID generator, and reached through
// specialtyClinicalRepositoryProvider():
//
//   const auto repository = specialtyClinicalRepositoryProvider();
//   const WriteOutcome outcome = co_await sendOrQueue(repository->channel(), request);
//
// Tests build one over their own channel (a loopback client, an in-memory
// outbox). Each feature adds its operations in its own block below. Main
// thread only; calls may overlap.

#include "core/json.h"
#include "core/offline/write_outcome.h"
#include "features/acute/data/drug_safety_audit.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class SpecialtyClinicalRepository {
 public:
  explicit SpecialtyClinicalRepository(WriteChannel channel);

  // The client, outbox and connectivity check every call goes through.
  const WriteChannel& channel() const { return channel_; }

  // --- drug safety ---------------------------------------------------------
  // The server's audit of `medicationName` for visit `visitId`: POST
  // "specialties/safety-audit/<visit>/" {"medication_name"} (4 s to send, 4 s
  // to receive; online only). A reply whose "status" is "success" gives its
  // "data"; any other reply gives DrugSafetyAudit::passing(). A failed
  // request or a "data" that cannot be read logs "CDS safety audit network
  // request failed: <error>" and also gives the passing audit: the audit
  // never stops a prescription by failing. Never throws.
  QCoro::Task<DrugSafetyAudit> auditDrugSafety(QString medicationName, QString visitId);
  // --- end of drug safety ----------------------------------------------------

  // --- decision-support scores and informed consent -------------------------
  // Both are online only: nothing is queued or cached.

  // {"status": "calculated_offline", "score": "N/A", "result": "Review
  // clinical manual"}, the result shown whenever the server gives none.
  static Json cdsPlaceholderResult();
  // POSTs {"calculation_type": type, "parameters": parameters} to
  // "specialties/cds/calculate/" and answers a copy of the reply's "data" map
  // when its "status" is "success". Never throws: a failed request (no
  // connection, time-out, error status, "data" that is no map) logs the
  // warning "CDS Calculation server request failed: " with the error, and any
  // other reply answers quietly; both answer cdsPlaceholderResult().
  QCoro::Task<Json> calculateScore(QString calculationType, Json parameters);

  // "specialties/consents/<patientId>/", the identifier as one path segment
  // (throws FormatError for "", "." and "..").
  static QString consentPath(const QString& patientId);
  // Posts the consent as multipart form data to consentPath(patientId):
  // "procedure_name", "consent_type" ("major_surgery"),
  // "specific_risks_disclosed" and "signer_name" as given, in that order, then
  // the signature as "signature_image", the file "signature_<epoch ms>.png"
  // of type "image/png". The image goes from memory into the request; no file
  // is written. Throws every failure, a reply whose "status" is not "success"
  // included (ApiReplyError with the server's message).
  QCoro::Task<> submitConsent(QString patientId, QString intervention, QString risks,
                              QByteArray signaturePng, QString signerName);
  // --- end of decision-support scores and informed consent -------------------

 private:
  WriteChannel channel_;
};

// The service locator's SpecialtyClinicalRepository.
std::shared_ptr<SpecialtyClinicalRepository> specialtyClinicalRepositoryProvider();

}  // namespace hc
