#pragma once
// The distributor's server calls: the command board's dashboard (kept in the
// encrypted cache box "distributor_offline_cache" of the signed-in tenant),
// the downline tree, the agents' management and the distributor's writes.
//
// The five writes (the two toggles, the two onboardings and the payout
// claim) go through sendOrQueue with checkDistributorReply's rule: posted
// when the reply says "success"; queued in the outbox when the device is
// offline or the server gave no answer (no reply, a time-out, 5xx, 429);
// refused, with the server's message and nothing queued, on any other 4xx or
// a reply whose "status" is not "success". Each write is a new one to the
// server: its "offline_id" is fresh, and the same id goes with the request
// and with its queued copy. A write the outbox cannot keep throws
// OutboxWriteError. No placeholder row is kept for a queued write: the lists
// change when the server's dashboard has the new item.
//
// Main thread only.

#include "core/json.h"
#include "core/offline/write_outcome.h"
#include "features/partners/data/distributor_records.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hc {

class DistributorRepository {
 public:
  virtual ~DistributorRepository() = default;

  // Offline with a readable kept payload: that payload, nothing is asked.
  // Otherwise GET "partners/distributor/dashboard/": its "data" map (an
  // empty map when the reply has none) is read first and then kept. Any
  // failure (no answer, a refusal, a payload of the wrong shape) answers the
  // kept payload; without a readable one the failure is thrown.
  virtual QCoro::Task<DistributorDashboard> loadDashboard() = 0;
  // GET "partners/franchise/endless-tree/": the reply's "data" map when the
  // reply says "success", else none (also offline, where nothing is asked,
  // and on any failure). Never throws.
  virtual QCoro::Task<std::optional<Json>> fetchEndlessTree() = 0;
  // Online only: POST "partners/franchise/endless-manage/<agent id>/" with
  // {"action": action}, plus "commission_cut" when a cut is given. Answers
  // the reply body after checkDistributorReply; throws any failure.
  virtual QCoro::Task<Json> manageAgent(long long agentId, QString action,
                                        std::optional<double> commissionCut) = 0;

  // POST "partners/distributor/ajax/toggle-supplier/<id>/", no body of its
  // own; priority 50.
  virtual QCoro::Task<WriteOutcome> toggleSupplier(long long supplierId) = 0;
  // POST "partners/distributor/ajax/toggle-clinic/<id>/" (the id through
  // pathSegment), no body of its own; priority 50.
  virtual QCoro::Task<WriteOutcome> toggleClinic(QString clinicId) = 0;
  // POST "partners/distributor/onboard-supplier/" with the payload; 90.
  virtual QCoro::Task<WriteOutcome> onboardSupplier(Json payload) = 0;
  // POST "partners/distributor/onboard-clinic/" with the payload; 100.
  virtual QCoro::Task<WriteOutcome> onboardClinic(Json payload) = 0;
  // POST "partners/distributor/ajax/request-payout/" with {"amount",
  // "justification"}; 90.
  virtual QCoro::Task<WriteOutcome> requestPayout(QString justification, double amount) = 0;
};

class OfflineDistributorRepository final : public DistributorRepository {
 public:
  // The server client, the outbox and the connectivity check of every call;
  // the channel's uuids give each write its "offline_id".
  explicit OfflineDistributorRepository(WriteChannel channel);

  QCoro::Task<DistributorDashboard> loadDashboard() override;
  QCoro::Task<std::optional<Json>> fetchEndlessTree() override;
  QCoro::Task<Json> manageAgent(long long agentId, QString action,
                                std::optional<double> commissionCut) override;
  QCoro::Task<WriteOutcome> toggleSupplier(long long supplierId) override;
  QCoro::Task<WriteOutcome> toggleClinic(QString clinicId) override;
  QCoro::Task<WriteOutcome> onboardSupplier(Json payload) override;
  QCoro::Task<WriteOutcome> onboardClinic(Json payload) override;
  QCoro::Task<WriteOutcome> requestPayout(QString justification, double amount) override;

 private:
  QCoro::Task<WriteOutcome> write(QString path, Json payload, int priority);
  bool offline() const;

  WriteChannel channel_;
};

}  // namespace hc
