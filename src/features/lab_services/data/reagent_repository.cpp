/*
 * Exchanges reagents, vial openings and sensor data with the server. Each call awaits one request
 * on the shared client, unwraps the reply as a list or an object and returns it typed, except for
 * telemetry, whose reply stays plain JSON. The calls share only the client pointer and need no
 * order among themselves.
 */
#include "features/lab_services/data/reagent_repository.h"

#include "core/network/api_client.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {

using namespace Qt::StringLiterals;

ReagentRepository::ReagentRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<std::vector<ReagentRecord>> ReagentRepository::fetchReagents() {
  const ApiReply reply = co_await client_->get(u"lis/reagents/"_s);
  std::vector<ReagentRecord> reagents;
  for (const Json& item : labListItems(reply.body))
    reagents.push_back(ReagentRecord::fromJson(item));
  co_return reagents;
}

QCoro::Task<ReagentRecord> ReagentRepository::openReagentVial(qint64 reagentId) {
  const ApiReply reply = co_await client_->post(reagentOpenVialPath(reagentId));
  co_return ReagentRecord::fromJson(labReplyObject(reply.body));
}

QCoro::Task<std::vector<EnvironmentalSensor>> ReagentRepository::fetchEnvironmentalSensors() {
  const ApiReply reply = co_await client_->get(u"lis/iot/environmental-sensors/"_s);
  std::vector<EnvironmentalSensor> sensors;
  // The sensors gather in a local vector, so if reading one item throws, the caller gets the
  // exception and no partial list.
  for (const Json& item : labListItems(reply.body)) {
    sensors.push_back(EnvironmentalSensor::fromJson(item));
  }
  co_return sensors;
}

QCoro::Task<Json> ReagentRepository::ingestEnvironmentalTelemetry(Json body) {
  // `body` is the coroutine's own copy, so it can be moved into the request without touching the
  // caller's object.
  const ApiReply reply =
      co_await client_->post(u"lis/iot/environmental-sensors/telemetry/"_s, std::move(body));
  Json result = labReplyObject(reply.body);
  co_return result;
}

}  // namespace hc
