#pragma once
// One allocation of a surgical case's revenue to one payee (the hospital, a
// surgeon, the anaesthetist, a laboratory, the radiology centre, the nursing
// pool), with its share and whether it has been paid out.
//
// Read leniently (finance_reading.h). Where two keys are named, the first
// that holds a value (not missing, not null) wins:
//
//   id                      "id" (integer from its text; 0 when unreadable)
//   surgeryCase             "surgery_case", else "surgery_case_id" (0)
//   surgeryName             "surgery_name"
//   recipientRole           "recipient_role", else "recipient_type"
//                           (parseSplitRecipientType; hospital)
//   recipientRoleDisplay    "recipient_role_display", else "recipient_name"
//   doctor, partner         "doctor"/"doctor_ref", "partner"/"partner_ref"
//                           (none when missing or unreadable)
//   doctorName, partnerName, settledByName   texts or none
//   percentageRate          "percentage_rate" (0)
//   allocatedAmount         "allocated_amount", else "amount" (0)
//   currency                "currency" ("YER")
//   isSettled               "is_settled" or "is_paid_out" is the boolean true
//   settlementDate          "settlement_date", else "payout_date", or none
//
// Only a row that is not a map is unreadable (FormatError).

#include "core/json.h"
#include "core/money.h"
#include "features/finance/data/finance_cache_lists.h"
#include "features/finance/data/finance_enums.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace hc {

struct WaterfallSplit {
  qint64 id = 0;
  qint64 surgeryCase = 0;
  QString surgeryName;
  SplitRecipientType recipientRole = SplitRecipientType::hospital;
  QString recipientRoleDisplay;
  std::optional<qint64> doctor;
  std::optional<QString> doctorName;
  std::optional<qint64> partner;
  std::optional<QString> partnerName;
  double percentageRate = 0;
  Money allocatedAmount;
  QString currency = QStringLiteral("YER");
  bool isSettled = false;
  std::optional<QString> settlementDate;
  std::optional<QString> settledByName;

  static WaterfallSplit fromJson(const Json& row);
  // The fifteen fields under their own keys ("surgery_case",
  // "recipient_role" as its server code, "percentage_rate" and
  // "allocated_amount" as texts with two decimals, none as null).
  Json toJson() const;

  bool operator==(const WaterfallSplit&) const = default;
};

// The payee's name: "doctor_name", else "partner_name", else
// "recipient_role_display" (the first that is not empty), else the recipient
// type's server code ("NURSING_POOL").
QString payeeLabel(const WaterfallSplit& split);

// "finance/waterfall/<id>/settle/".
QString waterfallSettlePath(qint64 splitId);

// The splits of a list; a value that is not a list throws FormatError, rows
// that are not maps are skipped.
ReadRows<WaterfallSplit> readWaterfallRows(const Json& list, const QString& listName);

// What a settlement answers when the split is not in the cached list: the
// split `splitId`, settled at `now`, to the primary surgeon ("Surgeon
// Payout") with nothing allocated.
WaterfallSplit settledSplitPlaceholder(qint64 splitId, const QDateTime& now);
// Whether `split` is such a stand-in (whatever its settlement date): the
// waterfall then marks its own copy of the split settled instead, so that the
// amount stays in the totals.
bool isSettledSplitPlaceholder(const WaterfallSplit& split);

// Pending and settled sums of the allocated amounts.
struct SplitTotals {
  Money pending;
  Money settled;
};
SplitTotals splitTotals(const std::vector<WaterfallSplit>& splits);

}  // namespace hc
