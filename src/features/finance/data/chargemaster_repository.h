#pragma once
// ChargemasterRepository: the price list's reads and writes, online only.
// Nothing is cached and nothing is queued: a price changes only while the
// server can be reached. One instance is registered in the service locator;
// the chargemaster's notifier builds its own over the same client.
//
//   fetchCatalog(type)   GET the type's catalog (charge_item.h). A reply
//                        that says "success" gives its "data" list (none:
//                        empty), each map read as a ChargeItem of `type`
//                        (other rows are logged and left out); a "data" that
//                        is no list fails with FormatError. Any other reply
//                        gives an empty list.
//   updatePrice          POST {"new_price": "1500.00"} (two decimals) to
//                        "chargemaster/update/<type>/<id>/"; answers the
//                        reply's "data" map. A price below 0 is refused with
//                        InvalidPriceError before anything is sent.
//   bulkAdjust           POST {"item_type", "adjustment_mode",
//                        "adjustment_value", "rounding_rule"}, all texts, the
//                        value in its plain decimal form (10 -> "10.0",
//                        -5 -> "-5.0"), to "chargemaster/bulk-adjust/";
//                        answers the reply's "data" map (its "affected_count").
//                        The server computes the prices and the rounding.
//                        A value that is not finite is refused with
//                        InvalidPriceError before anything is sent.
// A write whose reply does not say "success" fails with ApiReplyError
// carrying the reply's "message", else "Price update failed." or "Bulk
// adjustment failed.". Request failures reach the caller as ApiClientError.
// Main thread only; the client must outlive every call.

#include "core/bilingual.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/money.h"
#include "features/finance/data/charge_item.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

class ApiClient;

namespace chargemaster_paths {
inline const QString bulkAdjust = QStringLiteral("chargemaster/bulk-adjust/");
// "chargemaster/update/<itemType>/<itemId>/", each part one path segment.
QString update(const QString& itemType, qint64 itemId);
}  // namespace chargemaster_paths

namespace chargemaster_texts {
inline const QString priceUpdateFailed = QStringLiteral("Price update failed.");
inline const QString bulkAdjustmentFailed = QStringLiteral("Bulk adjustment failed.");
inline const Bilingual negativePrice{
    QStringLiteral("لا يمكن أن يكون السعر أقل من صفر. صحّح السعر ثم أعد المحاولة."),
    QStringLiteral("A price cannot be below 0. Correct the price and try again.")};
inline const Bilingual unreadableAdjustment{
    QStringLiteral("قيمة التعديل ليست رقماً صالحاً."),
    QStringLiteral("The adjustment value is not a valid number.")};
}  // namespace chargemaster_texts

// A price or adjustment that must not reach the server (nothing was sent).
class InvalidPriceError : public UserFacingError {
 public:
  using UserFacingError::UserFacingError;
};

class ChargemasterRepository {
 public:
  explicit ChargemasterRepository(std::shared_ptr<ApiClient> client);

  QCoro::Task<std::vector<ChargeItem>> fetchCatalog(QString itemType);
  QCoro::Task<Json> updatePrice(qint64 itemId, QString itemType, Money newPrice);
  QCoro::Task<Json> bulkAdjust(QString adjustmentMode, QString itemType, QString roundingRule,
                               double adjustmentValue);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
