#pragma once
// The laboratory's one-tap operations that the quick-action hub runs.
//
// The laboratory area owns its repository; the hub needs only these four
// calls, so it asks the service locator for a LisQuickOperations (registered
// at start-up as ApiLisQuickOperations over the shared server client, or by
// the laboratory area with its own repository). Each posts without a body and
// answers the reply map; failures of the exchange are thrown to the caller.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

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

}  // namespace hc
