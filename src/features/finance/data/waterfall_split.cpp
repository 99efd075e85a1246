/*
 * Turns revenue split rows from JSON into WaterfallSplit values and back, and derives labels,
 * paths and totals from them. Rows of a list come in through readWaterfallRows, which gives
 * fromJson to the list reader; toJson writes the keys that fromJson looks at first, so its output
 * can be read again. The placeholder pair belongs together: the check rebuilds the placeholder and
 * compares, so it follows any change of the placeholder's fields.
 */
#include "features/finance/data/waterfall_split.h"

#include "core/network/path_segment.h"
#include "core/number_format.h"
#include "features/finance/data/finance_reading.h"

namespace hc {

using namespace Qt::StringLiterals;
using namespace finance_json;

namespace {

std::optional<QString> splitOptionalText(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return textFormQ(value);
}

// None becomes a JSON null instead of a missing key, so toJson writes the same set of keys for
// every split.
Json jsonOr(const std::optional<qint64>& value) {
  return value ? Json(*value) : Json();
}

Json jsonOr(const std::optional<QString>& value) {
  return value ? Json(toStd(*value)) : Json();
}

}  // namespace

WaterfallSplit WaterfallSplit::fromJson(const Json& row) {
  requireMap(row, "A waterfall split");
  WaterfallSplit s;
  s.id = integerOr(row, "id");
  // The key is chosen before its number is read: an unreadable "surgery_case" gives 0 even when
  // "surgery_case_id" holds a good number.
  s.surgeryCase = integerOf(eitherOf(row, "surgery_case", "surgery_case_id")).value_or(0);
  s.surgeryName = textOr(row, "surgery_name");
  const Json& role = eitherOf(row, "recipient_role", "recipient_type");
  s.recipientRole = parseSplitRecipientType(role.is_null() ? QString() : textFormQ(role));
  const Json& display = eitherOf(row, "recipient_role_display", "recipient_name");
  s.recipientRoleDisplay = display.is_null() ? QString() : textFormQ(display);
  s.doctor = integerOf(eitherOf(row, "doctor", "doctor_ref"));
  s.doctorName = splitOptionalText(member(row, "doctor_name"));
  s.partner = integerOf(eitherOf(row, "partner", "partner_ref"));
  s.partnerName = splitOptionalText(member(row, "partner_name"));
  s.percentageRate = readNumber(member(row, "percentage_rate")).value_or(0);
  s.allocatedAmount = amountOr0(eitherOf(row, "allocated_amount", "amount"));
  s.currency = textOr(row, "currency", u"YER"_s);
  // Either flag is enough, unlike the eitherOf fields: "is_settled" false with "is_paid_out" true
  // still reads as settled.
  s.isSettled = onlyTrue(member(row, "is_settled")) || onlyTrue(member(row, "is_paid_out"));
  s.settlementDate = splitOptionalText(eitherOf(row, "settlement_date", "payout_date"));
  s.settledByName = splitOptionalText(member(row, "settled_by_name"));
  return s;
}

Json WaterfallSplit::toJson() const {
  return Json{{"id", id},
              {"surgery_case", surgeryCase},
              {"surgery_name", toStd(surgeryName)},
              {"recipient_role", toStd(serverCode(recipientRole))},
              {"recipient_role_display", toStd(recipientRoleDisplay)},
              {"doctor", jsonOr(doctor)},
              {"doctor_name", jsonOr(doctorName)},
              {"partner", jsonOr(partner)},
              {"partner_name", jsonOr(partnerName)},
              {"percentage_rate", formatFixed(percentageRate, 2)},
              {"allocated_amount", fixedAmount(allocatedAmount)},
              {"currency", toStd(currency)},
              {"is_settled", isSettled},
              {"settlement_date", jsonOr(settlementDate)},
              {"settled_by_name", jsonOr(settledByName)}};
}

QString payeeLabel(const WaterfallSplit& split) {
  // An empty name counts as none: doctorName "" with partnerName "Lab" gives "Lab".
  if (split.doctorName && !split.doctorName->isEmpty()) return *split.doctorName;
  if (split.partnerName && !split.partnerName->isEmpty()) return *split.partnerName;
  if (!split.recipientRoleDisplay.isEmpty()) return split.recipientRoleDisplay;
  return serverCode(split.recipientRole);
}

QString waterfallSettlePath(qint64 splitId) {
  return u"finance/waterfall/"_s + pathSegment(QString::number(splitId)) + u"/settle/"_s;
}

ReadRows<WaterfallSplit> readWaterfallRows(const Json& list, const QString& listName) {
  return readListRows<WaterfallSplit>(list, listName, &WaterfallSplit::fromJson);
}

WaterfallSplit settledSplitPlaceholder(qint64 splitId, const QDateTime& now) {
  WaterfallSplit s;
  s.id = splitId;
  s.recipientRole = SplitRecipientType::primarySurgeon;
  s.recipientRoleDisplay = u"Surgeon Payout"_s;
  s.isSettled = true;
  s.settlementDate = localIsoText(now);
  return s;
}

// Both dates are cleared and everything else is compared, so a split with the same id but a
// nonzero amount or a surgery name is no placeholder.
bool isSettledSplitPlaceholder(const WaterfallSplit& split) {
  WaterfallSplit undated = split;
  undated.settlementDate.reset();
  WaterfallSplit standIn = settledSplitPlaceholder(split.id, QDateTime());
  standIn.settlementDate.reset();
  return undated == standIn;
}

SplitTotals splitTotals(const std::vector<WaterfallSplit>& splits) {
  SplitTotals totals;
  // The condition picks the total to add to: 100 settled, 40 pending and 60 settled give settled
  // 160 and pending 40. An empty list leaves both at their initial value.
  for (const WaterfallSplit& split : splits) {
    (split.isSettled ? totals.settled : totals.pending) += split.allocatedAmount;
  }
  return totals;
}

}  // namespace hc
