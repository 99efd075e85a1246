#pragma once
// The laboratory's two read-only views of one requisition: the workbench
// dossier (patient, doctor and flagged results) and the cumulative report
// that the server compiles by department.
//
// Online only: nothing is cached and nothing is retried. The reply body is
// the record itself (no envelope "status" is looked at). A failure of the
// exchange (no connection, time-out, HTTP status) or a reply of the wrong
// shape reaches the caller as an exception whose text describes it. One
// instance from the service locator. Main thread only.

#include "core/json.h"
#include "features/lab/data/requisition_dossier.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ApiClient;

class LisReportRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit LisReportRepository(std::shared_ptr<ApiClient> client);

  // GET "lis/requisitions/<id>/workbench-dossier/", read with
  // RequisitionDossier::fromJson.
  QCoro::Task<RequisitionDossier> getWorkbenchDossier(qint64 requisitionId);
  // GET "lis/requisitions/<id>/cumulative-report/": the report object.
  // Throws FormatError when the reply is not a JSON object.
  QCoro::Task<Json> getCumulativeReport(qint64 requisitionId);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
