/*
 * Turns an unbilled-charges reply into the totals and ledger rows of a discharge sheet, and
 * settles whose stay that sheet is about. The charge readers are lenient: a missing or unreadable
 * value gets a default instead of failing the sheet. The stay lookup is strict about identity,
 * preferring the board's bed to what the opener passed and giving nothing without a patient id.
 */
#include "features/inpatient/data/discharge_charges.h"

#include "core/i18n/display_text.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// `unreadable` stands in only for a value that is present but is no amount; a missing or null one
// gives zero whatever the caller passes.
Money chargeAmountOr(const Json& map, std::string_view key, Money unreadable) {
  const Json& value = member(map, key);
  if (value.is_null()) return Money();
  return Money::fromJson(value).value_or(unreadable);
}

ChargeItem chargeItemFromJson(const Json& map) {
  ChargeItem item;
  const Json& name = member(map, "name");
  item.name = name.is_null() ? u"Hospital Service"_s : textFormQ(name);
  const Json& category = member(map, "category");
  item.category = category.is_null() ? QString() : textFormQ(category);
  const Json& quantity = member(map, "quantity");
  item.quantity = quantity.is_null() ? u"1"_s : textFormQ(quantity);
  const Json& total = member(map, "total_price");
  const Json& price = total.is_null() ? member(map, "unit_price") : total;
  item.amount = Money::fromJsonOrZero(price);
  return item;
}

}  // namespace

ChargeSummary chargeSummaryFromJson(const Json& data) {
  ChargeSummary summary;
  if (!data.is_object()) return summary;
  summary.gross = chargeAmountOr(data, "total_gross", Money());
  summary.insuranceShare = chargeAmountOr(data, "insurance_share", Money());
  // Must follow the gross total, which is its fallback: with a gross of 500, a share of "abc"
  // reads as 500, but a missing share as 0.
  summary.patientShare = chargeAmountOr(data, "patient_share", summary.gross);
  const Json& items = member(data, "items");
  const Json& list = items.is_null() ? member(data, "unbilled_items") : items;
  if (list.is_array()) {
    for (const Json& row : list) {
      if (row.is_object()) summary.items.push_back(chargeItemFromJson(row));
    }
  }
  return summary;
}

std::optional<DischargeStay> resolveDischargeStay(const std::vector<Bed>& beds,
                                                  const DischargeStay& opened) {
  DischargeStay stay = opened;
  if (opened.admissionId > 0) {
    for (const Bed& bed : beds) {
      if (bed.activeAdmissionId != opened.admissionId) continue;
      if (bed.activePatientId && !bed.activePatientId->trimmed().isEmpty()) {
        stay.patientId = *bed.activePatientId;
      }
      if (bed.activePatientName && !bed.activePatientName->isEmpty()) {
        stay.patientName = *bed.activePatientName;
      }
      if (!bed.bedNumber.isEmpty()) stay.bedLabel = bed.bedNumber;
      break;
    }
  }
  // Without a positive admission id the board is not searched, so the opener's id alone decides
  // here.
  if (stay.patientId.trimmed().isEmpty()) return std::nullopt;
  return stay;
}

QString yerAmountText(Money amount) {
  return formatAmountText(amount);
}

}  // namespace hc
