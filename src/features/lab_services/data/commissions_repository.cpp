/*
 * Sends the two commission requests over the shared client and leaves the reading of replies to
 * commissionLedgerEntries and labReplyObject, keeping no state between calls.
 */
#include "features/lab_services/data/commissions_repository.h"

#include "core/network/api_client.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {

using namespace Qt::StringLiterals;

CommissionsRepository::CommissionsRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<std::vector<CommissionLedgerEntry>> CommissionsRepository::fetchLedgers() {
  const ApiReply reply = co_await client_->get(u"lis/commissions/ledgers/"_s);
  co_return commissionLedgerEntries(reply.body);
}

// The dates are taken by value so that the coroutine owns its copies. They go out as given, with
// no check here of their format or order.
QCoro::Task<Json> CommissionsRepository::settleBatch(qint64 doctorId, QString startDate,
                                                     QString endDate) {
  Json body{
      {"doctor_id", doctorId}, {"start_date", toStd(startDate)}, {"end_date", toStd(endDate)}};
  const ApiReply reply =
      co_await client_->post(u"lis/commissions/ledgers/settle-batch/"_s, std::move(body));
  Json result = labReplyObject(reply.body);
  co_return result;
}

}  // namespace hc
