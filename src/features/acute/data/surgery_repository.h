#pragma once
// The theatre's online-only calls: the operative report of a surgical case,
// and the milestones and implants logged while a surgery runs. Nothing is
// queued: each call answers the reply body (the {"status", "message",
// "data"} envelope) and throws what the client throws (no answer, a status
// outside 200-299). Callers read the envelope themselves.
//
//   const Json reply = co_await repository.fetchOperativeReport(caseId);
//
// Every request holds the client until it ends, so the repository may go
// while one runs. Main thread only.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ApiClient;

class SurgeryRepository {
 public:
  explicit SurgeryRepository(std::shared_ptr<ApiClient> client);

  // GET "doctor/surgeries/<caseId>/operative-report/".
  QCoro::Task<Json> fetchOperativeReport(qint64 caseId);
  // POST `report` to the same path.
  QCoro::Task<Json> publishOperativeReport(qint64 caseId, Json report);
  // POST {"milestone": milestone} to "hospital/surgery/milestone/<caseId>/".
  QCoro::Task<Json> recordMilestone(qint64 caseId, QString milestone);
  // POST `implant` to "hospital/surgeries/<caseId>/implant/".
  QCoro::Task<Json> logImplant(qint64 caseId, Json implant);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
