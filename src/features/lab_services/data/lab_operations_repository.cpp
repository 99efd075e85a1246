/*
 * Fetches the claim check of one requisition, pairing claimScrubPath for the request with
 * ClaimScrubResult::fromJson for the reply, whose FormatError passes on to the caller.
 */
#include "features/lab_services/data/lab_operations_repository.h"

#include "core/network/api_client.h"

namespace hc {

LabOperationsRepository::LabOperationsRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<ClaimScrubResult> LabOperationsRepository::scrubClaim(QString requisition) {
  const ApiReply reply = co_await client_->get(claimScrubPath(requisition));
  co_return ClaimScrubResult::fromJson(reply.body);
}

}  // namespace hc
