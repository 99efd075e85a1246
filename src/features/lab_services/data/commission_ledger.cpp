/*
 * Reads ledger replies into entries and formats two of the texts a row shows; a single element
 * that is no object makes the whole reading throw, so no partial list comes back.
 */
#include "features/lab_services/data/commission_ledger.h"

#include "core/errors.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {

using namespace Qt::StringLiterals;

CommissionLedgerEntry CommissionLedgerEntry::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a commission line is not a JSON object");
  CommissionLedgerEntry entry;
  entry.id = labIdentifier(json, "id");
  // The entry's own initial value is the fallback, so the default stays defined in the struct
  // alone.
  entry.doctorName = textOr(json, "doctor_name", entry.doctorName);
  entry.requisitionNumber = textOr(json, "requisition_number");
  entry.requisitionRevenue = numberOr(json, "total_requisition_revenue");
  entry.commissionEarned = numberOr(json, "commission_earned");
  entry.currency = textOr(json, "currency", entry.currency);
  entry.isPaidOut = labFlag(json, "is_paid_out");
  entry.createdAt = labInstant(json, "created_at");
  return entry;
}

std::vector<CommissionLedgerEntry> commissionLedgerEntries(const Json& body) {
  const Json* list = &body;
  if (body.is_object()) {
    list = &member(body, "data");
    // Falls through whenever "data" is no list, not only when it is missing: {"data": null,
    // "results": [x]} gives the one entry x. An empty "data" list is still a list and wins over
    // "results".
    if (!list->is_array()) list = &member(body, "results");
  }
  std::vector<CommissionLedgerEntry> entries;
  if (!list->is_array()) return entries;
  for (const Json& item : *list) entries.push_back(CommissionLedgerEntry::fromJson(item));
  return entries;
}

QString commissionRequisitionText(const QString& requisitionNumber) {
  return requisitionNumber.left(8);
}

QString commissionAmountText(double amount) {
  return fromStd(realText(amount));
}

}  // namespace hc
