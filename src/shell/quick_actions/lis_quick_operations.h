#pragma once
// The laboratory's one-tap operations that the quick-action hub runs.
//
// The laboratory area owns its repository; the hub needs only these four
// calls, so it asks the service locator for a LisQuickOperations (registered
// at start-up as ApiLisQuickOperations over the shared server client, or by
// the laboratory area with its own repository). Each posts without a body and
// answers the reply map; failures of the exchange are thrown to the caller.
//
// The success message of each operation is built from its reply by the
// functions below, the same in both languages; the hub's tiles and the
// laboratory's own buttons show them.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <string_view>

namespace hc {

class ApiClient;

class LisQuickOperations {
 public:
  virtual ~LisQuickOperations() = default;
  // POST "lis/quick/receive-all/<id>/" ("received_count").
  virtual QCoro::Task<Json> receiveAllTubes(QString requisitionId) = 0;
  // POST "lis/quick/draw-all/<id>/" ("collected_count").
  virtual QCoro::Task<Json> drawAllTubes(QString requisitionId) = 0;
  // POST "lis/quick/verify-normals/<id>/" ("verified_normal_count").
  virtual QCoro::Task<Json> verifyNormalResults(QString requisitionId) = 0;
  // POST "lis/commissions/recalculate/<id>/" ("commission_earned_yer").
  virtual QCoro::Task<Json> recalculateReferralCommission(QString requisitionId) = 0;
};

// The operations over `client`, which must outlive every call started on it.
class ApiLisQuickOperations final : public LisQuickOperations {
 public:
  explicit ApiLisQuickOperations(std::shared_ptr<ApiClient> client);

  QCoro::Task<Json> receiveAllTubes(QString requisitionId) override;
  QCoro::Task<Json> drawAllTubes(QString requisitionId) override;
  QCoro::Task<Json> verifyNormalResults(QString requisitionId) override;
  QCoro::Task<Json> recalculateReferralCommission(QString requisitionId) override;

 private:
  QCoro::Task<Json> postEmpty(QString path);
  std::shared_ptr<ApiClient> client_;
};

// The text form of the reply's `key` for a message (12 -> "12", 1500.0 ->
// "1500.0"); "--" when the reply lacks it or holds null.
QString lisReplyText(const Json& reply, std::string_view key);

// "✅ Accessioned <received_count> tubes."
QString tubesAccessionedMessage(const Json& reply);
// "✅ Collected <collected_count> tubes."
QString tubesCollectedMessage(const Json& reply);
// "✅ Verified <verified_normal_count> normal results."
QString normalResultsVerifiedMessage(const Json& reply);
// "✅ Commission Recalculated: <commission_earned_yer> YER"
QString commissionRecalculatedMessage(const Json& reply);

}  // namespace hc
