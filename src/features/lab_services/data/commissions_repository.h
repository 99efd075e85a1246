#pragma once
// The referral commission ledgers of the laboratory and their settlement.
//
// A request holder of the laboratory administration, one instance from the
// service locator over the shared ApiClient: online only, nothing cached or
// queued. A failed exchange is thrown to the caller, which shows it; a
// settlement that throws was not made. Main thread only.

#include "core/json.h"
#include "features/lab_services/data/commission_ledger.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

class ApiClient;

class CommissionsRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit CommissionsRepository(std::shared_ptr<ApiClient> client);

  // GET "lis/commissions/ledgers/": the lines in the server's order
  // (commissionLedgerEntries; a reply of another shape gives none).
  QCoro::Task<std::vector<CommissionLedgerEntry>> fetchLedgers();
  // POST "lis/commissions/ledgers/settle-batch/" {"doctor_id", "start_date",
  // "end_date"}; answers the reply object. Throws FormatError when the reply
  // is no JSON object.
  QCoro::Task<Json> settleBatch(qint64 doctorId, QString startDate, QString endDate);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
