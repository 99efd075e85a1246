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
#include "features/acute/data/care_protocol.h"
#include "features/acute/data/cure_certificate.h"
#include "features/acute/data/drug_safety_audit.h"
#include "features/acute/data/partogram_entry.h"
#include "features/acute/data/specialty_care_paths.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace hc {

class SpecialtyClinicalRepository {
 public:
  explicit SpecialtyClinicalRepository(WriteChannel channel);

  // The client, outbox and connectivity check every call goes through.
  const WriteChannel& channel() const { return channel_; }

  // --- specialty assessments, cure certificates, care protocols -------------
  // (specialty_clinical_repository_care.cpp)
  //
  // Reads start from the tenant's cache box; unless the device is offline
  // they ask the server, and a "success" reply whose data reads as the
  // expected shape replaces the cached copy (rows that are not maps are
  // skipped). Any failure of the request answers the cached copy. Writes
  // store their local copy first and go through sendOrQueue at priority 90:
  // queued only when the server did not answer or said "try later"; a
  // refusal takes the local copy back and is in the outcome.

  // The cached assessment of `recordId` while offline, else the server's
  // ("specialties/workspace-assessment/<id>/", with "specialty" when given):
  // {"specialty_key": ..., "assessment": {...}}. With neither,
  // {"specialty_key": specialty or "general", "assessment": {}}.
  QCoro::Task<Json> fetchAssessment(qint64 recordId, std::optional<QString> specialty = {});
  // POST the ten measurements followed by "specialty"; the cache holds
  // {"specialty_key": specialty, "assessment": body} from before the send.
  QCoro::Task<WriteOutcome> saveAssessment(qint64 recordId, Json body, QString specialty);

  // The certificates of `patientId` ("specialties/cure-certificates/<id>/").
  QCoro::Task<std::vector<CureCertificate>> loadCureCertificates(QString patientId);
  // Puts a pending certificate ("CERT-" and the last seven digits of the
  // epoch milliseconds, a random 32-digit hash, "_is_offline_mock") first in
  // the cached list, then posts `body`.
  QCoro::Task<WriteOutcome> issueCureCertificate(QString patientId, Json body);

  // The regimens of `patientId` ("specialties/protocols/<id>/"), newest first.
  QCoro::Task<std::vector<CareProtocol>> fetchProtocols(QString patientId);
  // Puts the new regimen (cycle 1 scheduled on its start date) first in the
  // cached list, then posts `payload`.
  QCoro::Task<WriteOutcome> deployProtocol(QString patientId, Json payload);
  // --- end of specialty assessments, cure certificates, care protocols ------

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

  // --- labour partogram ------------------------------------------------------
  // (specialty_clinical_repository_partogram.cpp)

  // The observations of `admissionId`: the tenant's cached list while the
  // device is offline; otherwise GET partogramPath (4 s to send, 5 s to
  // receive), and a "success" reply whose "data" is a list (null: empty)
  // replaces the cached list with its readable rows and is the answer. Any
  // other reply or failure of the request answers the cached list. Rows that
  // cannot be read are skipped. Throws only when the cache box fails.
  QCoro::Task<QList<PartogramEntry>> fetchPartogram(qint64 admissionId);
  // Puts partogramLocalRow(payload) first in the cached list, then posts
  // `payload` through sendOrQueue at priority 90: queued when the server did
  // not answer (or the device is offline); a refusal (a 4xx, or a reply
  // whose "status" says otherwise) takes the local row back and is in the
  // outcome. Throws when the cache box or the outbox fails.
  QCoro::Task<WriteOutcome> logPartogramEntry(qint64 admissionId, Json payload);
  // --- end of labour partogram -----------------------------------------------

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
