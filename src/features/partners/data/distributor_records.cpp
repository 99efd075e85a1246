/*
 * Reads the distributor dashboard's JSON into plain records and writes the records back as JSON.
 * parseDistributorDashboard hands the agreement and the rows of three lists to the fromJson of
 * their records, which share the small readers at the top. Failures act at two levels: a
 * FormatError from a list row costs that row alone, while one from the payload, the agreement or a
 * list's own shape reaches the caller. Nothing is kept between calls.
 */
#include "features/partners/data/distributor_records.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_response.h"

#include <string>
#include <string_view>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Called first in each fromJson. Without it a row such as 7 would simply have no keys, and its
// texts and flags would quietly take their defaults instead of the row being rejected.
void distributorRequireMap(const Json& row, const char* what) {
  if (!row.is_object()) throw FormatError(std::string(what) + " is not a map.");
}

// A present value that must not be a map or a list.
const Json* distributorScalar(const Json& row, std::string_view key) {
  // The answer points into `row`, so it holds only while the row lives unchanged. Absent and null
  // both give nullptr, which the two readers below turn into the fallback.
  const auto it = row.find(key);
  if (it == row.end() || it->is_null()) return nullptr;
  // The throw travels through fromJson to distributorRows, which drops the row. In the agreement
  // no one catches it on the way: "is_active": {} there fails the whole dashboard.
  if (it->is_structured())
    throw FormatError("\"" + std::string(key) + "\" holds a " + it->type_name() +
                      " where a text or a flag belongs.");
  return &*it;
}

// The fallback stands in for an absent or null value only; a text that is present but empty does
// not take it.
QString distributorText(const Json& row, std::string_view key, const QString& fallback = {}) {
  const Json* value = distributorScalar(row, key);
  return value ? textFormQ(*value) : fallback;
}

// Two cases give the fallback: no value, and a scalar that readFlag cannot read. A map or a list
// still throws.
bool distributorFlag(const Json& row, std::string_view key, bool fallback) {
  const Json* value = distributorScalar(row, key);
  return value ? readFlag(*value).value_or(fallback) : fallback;
}

// The rows of `list` that `Record` reads; the others are left out with a
// warning naming the list.
template <typename Record>
std::vector<Record> distributorRows(const Json& payload, std::string_view key) {
  // Rows keep the payload's order. For [row, 7, row] the middle element throws in fromJson and two
  // records come back.
  std::vector<Record> records;
  const auto it = payload.find(key);
  if (it == payload.end() || it->is_null()) return records;
  // A wrong shape of the list itself is thrown outside the loop's try, so it is not treated as a
  // bad row.
  if (!it->is_array()) throw FormatError("\"" + std::string(key) + "\" is not a list.");
  records.reserve(it->size());
  for (const Json& row : *it) {
    try {
      // The record is added only after fromJson has returned, so a rejected row leaves nothing
      // half read behind. Exceptions other than FormatError are not caught here.
      records.push_back(Record::fromJson(row));
    } catch (const FormatError& e) {
      logWarning(u"[Distributor] A \"%1\" row was left out"_s.arg(fromStd(key)),
                 QString::fromUtf8(e.what()));
    }
  }
  return records;
}

}  // namespace

void checkDistributorReply(const Json& reply) {
  checkApiReply(reply, QString::fromUtf16(kDistributorReplyFallback));
}

// Starts from the struct's defaults, so an empty map gives zero percentages and an active
// agreement.
DistributorAgreement DistributorAgreement::fromJson(const Json& map) {
  distributorRequireMap(map, "The agreement");
  DistributorAgreement a;
  a.saasCommissionPercent = numberOr(map, "saas_commission_percent");
  a.supplierCommissionPercent = numberOr(map, "supplier_commission_percent");
  a.posCommissionPercent = numberOr(map, "pos_commission_percent");
  a.totalWithdrawn = numberOr(map, "total_withdrawn");
  a.isActive = distributorFlag(map, "is_active", true);
  return a;
}

// Numbers are written as JSON numbers even when they came as text: "12.5" is read as 12.5 and goes
// out as 12.5.
Json DistributorAgreement::toJson() const {
  return Json{{"saas_commission_percent", saasCommissionPercent},
              {"supplier_commission_percent", supplierCommissionPercent},
              {"pos_commission_percent", posCommissionPercent},
              {"total_withdrawn", totalWithdrawn},
              {"is_active", isActive}};
}

// Passing c.name and the like as their own fallback keeps each default in one place, the struct. A
// clinic without an "id" is not rejected: its id stays empty.
OnboardedClinic OnboardedClinic::fromJson(const Json& row) {
  distributorRequireMap(row, "A clinic row");
  OnboardedClinic c;
  c.id = distributorText(row, "id");
  c.name = distributorText(row, "name", c.name);
  c.phone = distributorText(row, "phone", c.phone);
  c.facilityType = distributorText(row, "facility_type", c.facilityType);
  c.patientCount = wholeNumberOr(row, "patient_count");
  c.posDays = wholeNumberOr(row, "pos_days");
  c.isQualified = distributorFlag(row, "is_qualified", false);
  c.progress = numberOr(row, "progress");
  c.isActive = distributorFlag(row, "is_active", true);
  c.subdomain = distributorText(row, "subdomain");
  return c;
}

Json OnboardedClinic::toJson() const {
  return Json{{"id", toStd(id)},
              {"name", toStd(name)},
              {"phone", toStd(phone)},
              {"facility_type", toStd(facilityType)},
              {"patient_count", patientCount},
              {"pos_days", posDays},
              {"is_qualified", isQualified},
              {"progress", progress},
              {"is_active", isActive},
              {"subdomain", toStd(subdomain)}};
}

OnboardedSupplier OnboardedSupplier::fromJson(const Json& row) {
  distributorRequireMap(row, "A supplier row");
  OnboardedSupplier s;
  s.id = wholeNumberOr(row, "id");
  s.name = distributorText(row, "name", s.name);
  s.contactPerson = distributorText(row, "contact_person", s.contactPerson);
  s.phone = distributorText(row, "phone", s.phone);
  s.isActive = distributorFlag(row, "is_active", true);
  return s;
}

Json OnboardedSupplier::toJson() const {
  return Json{{"id", id},
              {"name", toStd(name)},
              {"contact_person", toStd(contactPerson)},
              {"phone", toStd(phone)},
              {"is_active", isActive}};
}

// The date stays text and is not parsed, so an odd date cannot cost the row.
PayoutLedgerEntry PayoutLedgerEntry::fromJson(const Json& row) {
  distributorRequireMap(row, "A payout row");
  PayoutLedgerEntry p;
  p.id = wholeNumberOr(row, "id");
  p.amount = numberOr(row, "amount");
  p.currency = distributorText(row, "currency", p.currency);
  p.date = distributorText(row, "date");
  p.status = distributorText(row, "status", p.status);
  p.justification = distributorText(row, "justification");
  return p;
}

Json PayoutLedgerEntry::toJson() const {
  return Json{{"id", id},
              {"amount", amount},
              {"currency", toStd(currency)},
              {"date", toStd(date)},
              {"status", toStd(status)},
              {"justification", toStd(justification)}};
}

// The payload keys differ from the member names: clinics come from "clinics_data", suppliers from
// "my_suppliers".
DistributorDashboard parseDistributorDashboard(const Json& payload) {
  distributorRequireMap(payload, "The dashboard payload");
  DistributorDashboard d;
  const auto agreement = payload.find("agreement");
  if (agreement != payload.end() && !agreement->is_null())
    d.agreement = DistributorAgreement::fromJson(*agreement);
  d.clinics = distributorRows<OnboardedClinic>(payload, "clinics_data");
  d.suppliers = distributorRows<OnboardedSupplier>(payload, "my_suppliers");
  d.payoutsLedger = distributorRows<PayoutLedgerEntry>(payload, "payouts_ledger");
  // The totals are read from the payload and not summed from the rows, so a row left out above
  // does not change them.
  d.saasComm = numberOr(payload, "saas_comm");
  d.posComm = numberOr(payload, "pos_comm");
  d.supComm = numberOr(payload, "sup_comm");
  d.grossCommission = numberOr(payload, "gross_commission");
  d.pendingPayoutTotal = numberOr(payload, "pending_payout_total");
  d.availableBalance = numberOr(payload, "available_balance");
  return d;
}

}  // namespace hc
