#include "features/finance/data/finance_ledger_repository.h"

#include "core/network/api_client.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/data/finance_records.h"

namespace hc {

using namespace Qt::StringLiterals;

ServerFinanceLedgerRepository::ServerFinanceLedgerRepository(WriteChannel channel)
    : channel_(std::move(channel)) {}

QCoro::Task<Json> ServerFinanceLedgerRepository::reconcileShift(qint64 shiftId, QString notes,
                                                                Money countedCash) {
  Json payload{{"actual_cash_counted", amountJson(countedCash)},
               {"notes", toStd(notes)},
               {"offline_id", toStd(newOfflineId(channel_))}};
  const QString path = shiftReconcilePath(shiftId);
  if (channelIsOffline(channel_)) {
    co_await channel_.outbox->queue(path, u"POST"_s, payload, finance_priority::reconciliation);
    co_return Json{{"shift_id", shiftId},
                   {"actual_counted", amountJson(countedCash)},
                   {"is_balanced", true},
                   {"journal_entry_number", "JV-RECON-QUEUED"},
                   {"_is_offline", true}};
  }
  const ApiReply reply = co_await channel_.client->post(path, payload);
  checkLedgerReply(reply.body);
  const Json& data = member(reply.body, "data");
  co_return data.is_object() ? data : Json::object();
}

}  // namespace hc
