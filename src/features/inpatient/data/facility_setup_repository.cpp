/*
 * Sends set-up changes to the server and hands back the whole reply body once its status has
 * passed the check. Both calls take the same path: hold the client, await the request, check the
 * reply, return it.
 */
#include "features/inpatient/data/facility_setup_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/path_segment.h"

namespace hc {

using namespace Qt::StringLiterals;

QString assignDoctorPath(qint64 doctorId) {
  return u"hospital/doctors/"_s + pathSegment(QString::number(doctorId)) + u"/assign/"_s;
}

FacilitySetupRepository::FacilitySetupRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<Json> FacilitySetupRepository::setupInfrastructure(Json payload) {
  // The local copy keeps the client alive across the await, even if the repository is destroyed
  // while the request is pending.
  const std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply =
      co_await client->post(u"hospital/infrastructure/setup/"_s, std::move(payload));
  checkApiReply(reply.body);
  co_return reply.body;
}

QCoro::Task<Json> FacilitySetupRepository::assignDoctor(qint64 doctorId, Json payload) {
  const std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply = co_await client->patch(assignDoctorPath(doctorId), std::move(payload));
  checkApiReply(reply.body);
  co_return reply.body;
}

}  // namespace hc
