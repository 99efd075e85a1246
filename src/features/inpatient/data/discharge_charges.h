#pragma once
// A patient's unbilled charges as the discharge-with-billing sheet shows
// them, read from the "data" map of the unbilled-charges reply:
//
//   "total_gross", "insurance_share", "patient_share"   numbers or numeric texts
//   "items", else "unbilled_items"                      the ledger
//   item: "name", "category", "quantity", "total_price" else "unit_price"
//
// Amounts are Money. A missing amount reads as 0; one whose text is not a
// number reads as 0, except "patient_share", which then reads as the gross
// total. An item without a name is "Hospital Service", without a quantity 1,
// without a readable price 0; a missing category stays empty.

#include "core/json.h"
#include "core/money.h"
#include "features/inpatient/data/bed.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct ChargeItem {
  QString name;
  QString category;
  QString quantity;
  Money amount;

  bool operator==(const ChargeItem&) const = default;
};

struct ChargeSummary {
  Money gross;
  Money insuranceShare;
  Money patientShare;
  std::vector<ChargeItem> items;

  bool operator==(const ChargeSummary&) const = default;
};

// Never fails: anything but a map reads as an empty summary.
ChargeSummary chargeSummaryFromJson(const Json& data);

// The stay a discharge sheet finalizes and whose charges it shows.
struct DischargeStay {
  qint64 admissionId = 0;
  QString patientId;
  QString patientName;
  QString bedLabel;

  bool operator==(const DischargeStay&) const = default;
};

// The stay of `opened` (what the opener passed) checked against the board:
// the bed whose active_admission_id is the admission gives the patient's id,
// name and bed number (the opener's where the bed has none). Without such a
// bed only the opener's own patient id is used; with none either there is no
// stay to show (nullopt), so that another patient's charges never show.
std::optional<DischargeStay> resolveDischargeStay(const std::vector<Bed>& beds,
                                                  const DischargeStay& opened);

// An amount as the inpatient screens print it: the shared amount form
// (formatAmountText: "150 YER", "1,250.50 YER", isolated left to right).
QString yerAmountText(Money amount);

}  // namespace hc
