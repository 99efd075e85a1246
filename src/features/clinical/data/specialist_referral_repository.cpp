/*
 * Builds the referral body, loads the doctor catalogue and posts the referral. Both requests
 * follow the same path: await the client, then check the reply's envelope, and only then treat the
 * call as done. Failures travel to the caller as exceptions.
 */
#include "features/clinical/data/specialist_referral_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_response.h"

namespace hc {

Json specialistReferralBody(const QString& patientId, qint64 recordId, const QString& specialty,
                            std::optional<qint64> doctorId, const QString& reason,
                            const QString& urgency) {
  Json body = Json::object();
  body["patient_id"] = toStd(patientId);
  body["record_id"] = recordId;
  body["target_specialty"] = toStd(specialty);
  // Without a chosen doctor the key is still written, with an explicit null.
  body["target_doctor"] = doctorId ? Json(*doctorId) : Json(nullptr);
  body["reason_for_referral"] = toStd(reason);
  body["urgency"] = toStd(urgency);
  return body;
}

SpecialistReferralRepository::SpecialistReferralRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<std::vector<Json>> SpecialistReferralRepository::fetchDoctors() {
  // The local copy keeps the client alive across the suspension, even if this repository is
  // destroyed meanwhile.
  std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply = co_await client->get(QStringLiteral("catalog/doctors/"));
  // Checking first keeps a refused request from looking like an empty catalogue, since missing
  // "data" gives an empty list below.
  checkApiReply(reply.body);
  std::vector<Json> doctors;
  const Json& data = member(reply.body, "data");
  if (data.is_array()) doctors.assign(data.begin(), data.end());
  co_return doctors;
}

QCoro::Task<> SpecialistReferralRepository::dispatchReferral(Json body) {
  std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply =
      co_await client->post(QStringLiteral("doctor/referrals/"), std::move(body));
  // There is no result to return, so this check is the one way a refusal in a delivered reply
  // reaches the caller.
  checkApiReply(reply.body);
}

}  // namespace hc
