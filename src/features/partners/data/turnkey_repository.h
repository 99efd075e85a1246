#pragma once
// Turnkey provisioning on the server: the partner's deployed facilities, the
// deploy of a new one, and the management of a deployed facility from
// outside (its dashboard, wards, departments and staff).
//
// Reads never fail on the network: they answer the kept copy, and a
// facility's dashboard further the placeholder (placeholderProxyDashboard).
// Writes go through sendOrQueue: kept in the outbox only when the server gave
// no answer, refused (nothing kept) when it turned the write down.

#include "core/offline/write_outcome.h"
#include "features/partners/data/turnkey_records.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace hc {

class TurnkeyRepository {
 public:
  virtual ~TurnkeyRepository() = default;

  // GET "b2b/turnkey/network/": the facilities, in the server's order; rows
  // that are not maps are left out. Offline, or when the server cannot
  // answer, the kept list (this device's pending deploys first).
  virtual QCoro::Task<std::vector<ManagedFacility>> fetchNetwork() = 0;

  // POST "b2b/turnkey/deploy/hospital/" or ".../solo-clinic/" with `body`
  // and its "offline_id" (priority 100). Before sending, a row for the new
  // facility (its id the offline id, marked pending) goes first into the
  // kept network list; a refusal takes it out again. Posted: the reply body
  // (its "data" holds "credentials").
  virtual QCoro::Task<WriteOutcome> deployFacility(bool isHospital, Json body) = 0;

  // GET "b2b/turnkey/proxy/<id>/dashboard/", kept per facility. An empty id
  // asks nothing and answers the placeholder.
  virtual QCoro::Task<ProxyDashboard> fetchFacilityDashboard(QString facilityId) = 0;

  // POST ".../proxy/<id>/ward/add/" and ".../department/add/" (priority 50).
  virtual QCoro::Task<WriteOutcome> addWard(QString facilityId, Json payload) = 0;
  virtual QCoro::Task<WriteOutcome> addDepartment(QString facilityId, Json payload) = 0;
  // POST ".../proxy/<id>/staff/hire/" (priority 90). Posted: the reply body
  // (its "data" holds "credentials").
  virtual QCoro::Task<WriteOutcome> hireStaff(QString facilityId, Json payload) = 0;
};

}  // namespace hc
