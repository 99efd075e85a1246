#pragma once
// The server side of the quick specialist referral: the facility's doctor
// catalogue and the referral itself. Nothing is cached or queued; a referral
// either reaches the server now or the doctor is told it did not.
//
//   std::vector<Json> doctors = co_await repository.fetchDoctors();
//   co_await repository.dispatchReferral(specialistReferralBody(...));
//
// Main thread only.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;

// The body of a referral, with its six keys in the order the server reads
// them: "patient_id", "record_id", "target_specialty", "target_doctor" (null
// for any available specialist), "reason_for_referral", "urgency".
Json specialistReferralBody(const QString& patientId, qint64 recordId, const QString& specialty,
                            std::optional<qint64> doctorId, const QString& reason,
                            const QString& urgency);

class SpecialistReferralRepository {
 public:
  explicit SpecialistReferralRepository(std::shared_ptr<ApiClient> client);
  virtual ~SpecialistReferralRepository() = default;

  // GET "catalog/doctors/": the reply's "data" rows as given (empty when it
  // has none or it is not a list). Throws what the client throws, and
  // ApiReplyError for a reply whose "status" is not "success".
  virtual QCoro::Task<std::vector<Json>> fetchDoctors();

  // POST "doctor/referrals/" with `body`. Throws what the client throws, and
  // ApiReplyError for a reply whose "status" is not "success".
  virtual QCoro::Task<> dispatchReferral(Json body);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
