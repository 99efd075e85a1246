#pragma once
// The application's TurnkeyRepository: the server through the shared client,
// the outbox for writes the server did not answer, and the kept copies in the
// encrypted cache box "turnkey_offline_cache" of the signed-in tenant.
//
// A read pins the tenant it asked for: a reply that arrives after the user
// changed is kept in the box of the tenant it belongs to.

#include "features/partners/data/turnkey_repository.h"

namespace hc {

class OfflineTurnkeyRepository final : public TurnkeyRepository {
 public:
  // The server client, the outbox and the connectivity check of every call;
  // the channel's uuids give each write its "offline_id".
  explicit OfflineTurnkeyRepository(WriteChannel channel);

  QCoro::Task<std::vector<ManagedFacility>> fetchNetwork() override;
  QCoro::Task<WriteOutcome> deployFacility(bool isHospital, Json body) override;
  QCoro::Task<ProxyDashboard> fetchFacilityDashboard(QString facilityId) override;
  QCoro::Task<WriteOutcome> addWard(QString facilityId, Json payload) override;
  QCoro::Task<WriteOutcome> addDepartment(QString facilityId, Json payload) override;
  QCoro::Task<WriteOutcome> hireStaff(QString facilityId, Json payload) override;

 private:
  // POSTs `payload` with a fresh "offline_id" through sendOrQueue with the
  // turnkey reply check.
  QCoro::Task<WriteOutcome> write(QString path, Json payload, int priority);
  bool offline() const;
  QString newOfflineId() const;

  WriteChannel channel_;
};

}  // namespace hc
