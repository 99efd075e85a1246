#pragma once
// The laboratory's reagent inventory and its open vials, and the cold-chain
// and environmental sensors.
//
// A request holder of the laboratory administration, one instance from the
// service locator over the shared ApiClient: online only, nothing cached or
// queued. A failed exchange, or a reply the reading refuses, is thrown to
// the caller; an opening that throws was not recorded. Main thread only.

#include "core/json.h"
#include "features/lab_services/data/environmental_sensor.h"
#include "features/lab_services/data/reagent_record.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

class ApiClient;

class ReagentRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit ReagentRepository(std::shared_ptr<ApiClient> client);

  // GET "lis/reagents/": the reagents in the server's order (labListItems;
  // one reagent the reading refuses fails the whole list).
  QCoro::Task<std::vector<ReagentRecord>> fetchReagents();
  // POST reagentOpenVialPath(id) without a body; answers the updated
  // reagent. Throws FormatError when the reply is no reagent object.
  QCoro::Task<ReagentRecord> openReagentVial(qint64 reagentId);

  // GET "lis/iot/environmental-sensors/": the sensors in the server's order
  // (labListItems).
  QCoro::Task<std::vector<EnvironmentalSensor>> fetchEnvironmentalSensors();
  // POST "lis/iot/environmental-sensors/telemetry/" with `body` as
  // telemetryBody builds it; answers the reply object (FormatError when the
  // reply is no object).
  QCoro::Task<Json> ingestEnvironmentalTelemetry(Json body);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
