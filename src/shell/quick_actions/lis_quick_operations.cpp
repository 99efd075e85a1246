/*
 * Turns the four laboratory operations into posts on the shared client and their replies into
 * success messages. Each operation builds its path around the requisition and hands it to
 * postEmpty, whose task it returns as it is. Nothing is caught on the way, so a failed exchange
 * reaches whoever awaits the task.
 */
#include "shell/quick_actions/lis_quick_operations.h"

#include "core/network/api_client.h"
#include "core/network/path_segment.h"

namespace hc {

using namespace Qt::StringLiterals;

ApiLisQuickOperations::ApiLisQuickOperations(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

// The path is taken by value because the callers pass a temporary: the coroutine has to own its
// text.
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

// Message builders go through here, so a reply without "received_count" still reads "Accessioned
// -- tubes." instead of failing.
QString lisReplyText(const Json& reply, std::string_view key) {
  return textOr(reply, key, u"--"_s);
}

QString tubesAccessionedMessage(const Json& reply) {
  return u"✅ Accessioned "_s + lisReplyText(reply, "received_count") + u" tubes."_s;
}

QString tubesCollectedMessage(const Json& reply) {
  return u"✅ Collected "_s + lisReplyText(reply, "collected_count") + u" tubes."_s;
}

QString normalResultsVerifiedMessage(const Json& reply) {
  return u"✅ Verified "_s + lisReplyText(reply, "verified_normal_count") + u" normal results."_s;
}

QString commissionRecalculatedMessage(const Json& reply) {
  return u"✅ Commission Recalculated: "_s + lisReplyText(reply, "commission_earned_yer") +
         u" YER"_s;
}

}  // namespace hc
