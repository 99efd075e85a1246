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

#include "core/offline/write_outcome.h"
#include "features/acute/data/drug_safety_audit.h"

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

 private:
  WriteChannel channel_;
};

// The service locator's SpecialtyClinicalRepository.
std::shared_ptr<SpecialtyClinicalRepository> specialtyClinicalRepositoryProvider();

}  // namespace hc
