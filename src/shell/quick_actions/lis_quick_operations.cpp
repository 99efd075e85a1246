#include "shell/quick_actions/lis_quick_operations.h"

#include "core/network/api_client.h"
#include "core/network/path_segment.h"

namespace hc {

using namespace Qt::StringLiterals;

ApiLisQuickOperations::ApiLisQuickOperations(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<Json> ApiLisQuickOperations::postEmpty(QString path) {
  const ApiReply reply = co_await client_->post(std::move(path));
  co_return reply.body;
}

QCoro::Task<Json> ApiLisQuickOperations::receiveAllTubes(QString requisitionId) {
  return postEmpty(u"lis/quick/receive-all/"_s + pathSegment(requisitionId) + u'/');
}

QCoro::Task<Json> ApiLisQuickOperations::drawAllTubes(QString requisitionId) {
  return postEmpty(u"lis/quick/draw-all/"_s + pathSegment(requisitionId) + u'/');
}

QCoro::Task<Json> ApiLisQuickOperations::verifyNormalResults(QString requisitionId) {
  return postEmpty(u"lis/quick/verify-normals/"_s + pathSegment(requisitionId) + u'/');
}

QCoro::Task<Json> ApiLisQuickOperations::recalculateReferralCommission(QString requisitionId) {
  return postEmpty(u"lis/commissions/recalculate/"_s + pathSegment(requisitionId) + u'/');
}

}  // namespace hc
