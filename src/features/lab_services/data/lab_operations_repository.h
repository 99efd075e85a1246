#pragma once
// The laboratory's operational requests: panic-value alerts, environmental
// sensors, centrifuge batches, quality reports, staff provisioning and the
// pre-billing claim check.
//
// A request holder of the laboratory administration, one instance from the
// service locator over the shared ApiClient: online only, nothing cached or
// queued. A failed exchange, or a reply the reading refuses, is thrown to
// the caller. Main thread only.

#include "features/lab_services/data/claim_scrub.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ApiClient;

class LabOperationsRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit LabOperationsRepository(std::shared_ptr<ApiClient> client);

  // GET claimScrubPath(requisition); the reply body itself (no envelope)
  // read by ClaimScrubResult::fromJson.
  QCoro::Task<ClaimScrubResult> scrubClaim(QString requisition);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
