#pragma once
// The calls behind a bed on the ward map and the one-click discharge: a
// bed's live telemetry, its status toggle and sanitation, a patient's
// unbilled charges and the fast discharge that closes a stay and bills it.
//
// All of them are online only: nothing is cached and nothing goes to the
// outbox. Every identifier in a path goes through pathSegment. A failed call
// (no network, time-out, HTTP error) throws as the server client does; a body
// that is not a map throws FormatError. Created once by the service locator
// (registerInpatientRepositories) over the shared ApiClient.

#include "core/json.h"
#include "core/network/api_response.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ApiClient;

class BedActionsRepository {
 public:
  explicit BedActionsRepository(std::shared_ptr<ApiClient> client);

  // GET "hospital/beds/<id>/telemetry/": the reply envelope, "data" as sent.
  QCoro::Task<ApiResponse<Json>> fetchBedTelemetry(qint64 bedId);
  // POST "hospital/beds/<id>/toggle-status/" {"status": `status`}.
  QCoro::Task<ApiResponse<Json>> toggleBedStatus(qint64 bedId, QString status);
  // POST "hospital/beds/<id>/sanitize/" with no body.
  QCoro::Task<ApiResponse<Json>> sanitizeBed(qint64 bedId);
  // GET "hospital/billing/patient/<patient id>/unbilled-charges/": "data" as
  // a map (an empty one when the reply has none; FormatError when it is not
  // a map).
  QCoro::Task<ApiResponse<Json>> fetchUnbilledCharges(QString patientId);
  // POST "hospital/inpatient/<admission id>/fast-discharge-finalize/"
  // {"discharge_summary": `summary`}.
  QCoro::Task<ApiResponse<Json>> requestFastDischarge(qint64 admissionId, QString summary);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
