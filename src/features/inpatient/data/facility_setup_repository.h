#pragma once
// The facility's set-up calls: departments, wards with their beds
// ("hospital/infrastructure/setup/", one "action" per call) and a doctor's
// specialty and department ("hospital/doctors/<id>/assign/"). Online only:
// nothing is cached or queued.
//
// Each call answers the reply body; it throws the client's error when the
// request fails and ApiReplyError with the server's message when the reply's
// "status" is not "success".

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ApiClient;

// "hospital/doctors/<id>/assign/".
QString assignDoctorPath(qint64 doctorId);

class FacilitySetupRepository {
 public:
  explicit FacilitySetupRepository(std::shared_ptr<ApiClient> client);

  QCoro::Task<Json> setupInfrastructure(Json payload);
  QCoro::Task<Json> assignDoctor(qint64 doctorId, Json payload);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
