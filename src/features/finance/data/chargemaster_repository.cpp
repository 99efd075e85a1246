/*
 * Reads price catalogs and sends price changes over one shared client. Reads and writes treat
 * refusal differently: a catalog reply without "success" becomes an empty list, while a refused
 * write throws. Both writes check their number first, post, check the reply and only then hand
 * back its data map. After a write no catalog is read again here, so a caller holding items must
 * refresh them itself.
 */
#include "features/finance/data/chargemaster_repository.h"

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/path_segment.h"

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The reply's "data" when it is a map, else an empty map.
Json chargemasterDataMap(const Json& body) {
  const Json& data = member(body, "data");
  return data.is_object() ? data : Json::object();
}

}  // namespace

QString chargemaster_paths::update(const QString& itemType, qint64 itemId) {
  return u"chargemaster/update/"_s + pathSegment(itemType) + u'/' +
         pathSegment(QString::number(itemId)) + u'/';
}

ChargemasterRepository::ChargemasterRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<std::vector<ChargeItem>> ChargemasterRepository::fetchCatalog(QString itemType) {
  // The local shared pointer keeps the client alive while the coroutine is suspended, even if the
  // repository is destroyed meanwhile. Both writes do the same.
  const std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply = co_await client->get(chargeCatalogPath(itemType));
  std::vector<ChargeItem> items;
  // The caller cannot tell a refused read from a catalog without items.
  if (member(reply.body, "status") != "success") co_return items;
  const Json& data = member(reply.body, "data");
  if (data.is_null()) co_return items;
  if (!data.is_array()) throw FormatError("Expected a list as the catalog's data");
  items.reserve(data.size());
  for (const Json& row : data) {
    if (!row.is_object()) {
      logWarning(u"[ChargemasterRepository] Skipped a catalog row that is not a map: "_s +
                 fromStd(dumpCompact(row)).left(200));
      // One bad row costs only itself; the rows after it are still read.
      continue;
    }
    items.push_back(chargeItemFromJson(row, itemType));
  }
  co_return items;
}

QCoro::Task<Json> ChargemasterRepository::updatePrice(qint64 itemId, QString itemType,
                                                      Money newPrice) {
  // A price of exactly 0 passes. As this is a coroutine, the error reaches the caller when the
  // task is awaited, not at the call.
  if (newPrice < Money()) {
    throw InvalidPriceError("A negative price was not sent", chargemaster_texts::negativePrice);
  }
  const std::shared_ptr<ApiClient> client = client_;
  const QString path = chargemaster_paths::update(itemType, itemId);
  const Json body{{"new_price", newPrice.toFixed(2)}};
  const ApiReply reply = co_await client->post(path, body);
  checkApiReply(reply.body, chargemaster_texts::priceUpdateFailed);
  co_return chargemasterDataMap(reply.body);
}

QCoro::Task<Json> ChargemasterRepository::bulkAdjust(QString adjustmentMode, QString itemType,
                                                     QString roundingRule, double adjustmentValue) {
  // Only finiteness is checked, so zero and negative adjustments are sent. The three leading
  // parameters share one type, so swapped arguments would compile and pass this check too.
  if (!std::isfinite(adjustmentValue)) {
    throw InvalidPriceError("A bulk adjustment value that is not finite was not sent",
                            chargemaster_texts::unreadableAdjustment);
  }
  const std::shared_ptr<ApiClient> client = client_;
  const Json body{{"item_type", toStd(itemType)},
                  {"adjustment_mode", toStd(adjustmentMode)},
                  {"adjustment_value", textForm(Json(adjustmentValue))},
                  {"rounding_rule", toStd(roundingRule)}};
  const ApiReply reply = co_await client->post(chargemaster_paths::bulkAdjust, body);
  checkApiReply(reply.body, chargemaster_texts::bulkAdjustmentFailed);
  co_return chargemasterDataMap(reply.body);
}

}  // namespace hc
