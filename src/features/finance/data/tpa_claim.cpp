/*
 * Reads insurance claims whose keys come under two names, writes them back under one, and builds
 * the claims shown while an appeal is under way. Reading goes through the small claim helpers:
 * claimValue picks the key, the others convert the value and supply the default. A wrong shape
 * throws FormatError and fails the whole claim, while a missing or null field does not. Both
 * appeal functions work on plain values and send or store nothing themselves.
 */
#include "features/finance/data/tpa_claim.h"

#include "core/errors.h"
#include "core/network/path_segment.h"

#include <string>

namespace hc {

namespace {

// The value under `key`, else under `alternate` when `key` is missing or
// null; null when neither holds one.
const Json& claimValue(const Json& map, const char* key, const char* alternate = nullptr) {
  // Only null moves on to the alternate: an empty text or a 0 under the first key is taken as the
  // answer. The result is a reference, so `map` must outlive its use.
  const Json& first = member(map, key);
  if (!first.is_null() || !alternate) return first;
  return member(map, alternate);
}

QString claimText(const Json& value, const QString& fallback = {}) {
  // An empty text is not null, so it is kept and does not bring the fallback in.
  return value.is_null() ? fallback : textFormQ(value);
}

std::optional<QString> claimOptionalText(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return textFormQ(value);
}

qint64 claimInteger(const Json& value) {
  return readIntegerText(value).value_or(0);
}

Money claimAmount(const Json& value) {
  return Money::fromJsonOrZero(value);
}

// The list under `key` (or its alternate); empty when missing or null.
const Json& claimList(const Json& map, const char* key, const char* alternate) {
  // Static because the function returns a reference; a local array would be gone by the time the
  // caller loops over it.
  static const Json kEmpty = Json::array();
  const Json& value = claimValue(map, key, alternate);
  if (value.is_null()) return kEmpty;
  if (!value.is_array()) {
    // The message names the first key even when the bad value was found under the alternate.
    throw FormatError("Expected a list under \"" + std::string(key) + "\" of a claim");
  }
  return value;
}

Json claimDate(const std::optional<QString>& date) {
  // An absent date becomes null, which claimOptionalText turns back into an absent date.
  return date ? Json(toStd(*date)) : Json();
}

}  // namespace

TpaClaim TpaClaim::fromJson(const Json& map) {
  if (!map.is_object()) throw FormatError("A claim must be a JSON object");
  TpaClaim claim;
  claim.id = claimInteger(member(map, "id"));
  claim.claimReference = claimText(claimValue(map, "claim_reference", "reference_number"));
  claim.patient = claimText(claimValue(map, "patient", "patient_id"));
  // The struct's own default is passed as the fallback, so a claim without a name keeps "Patient".
  // The insurer's name and the currency work the same way.
  claim.patientName = claimText(member(map, "patient_name"), claim.patientName);
  claim.insurancePolicy = claimInteger(claimValue(map, "insurance_policy", "insurance_policy_id"));
  claim.companyName = claimText(member(map, "company_name"), claim.companyName);
  claim.masterInvoice = claimInteger(claimValue(map, "master_invoice", "invoice_id"));
  claim.totalBilledAmount = claimAmount(claimValue(map, "total_billed_amount", "claimed_amount"));
  claim.approvedAmount = claimAmount(member(map, "approved_amount"));
  claim.coPaymentDeductible = claimAmount(member(map, "co_payment_deductible"));
  claim.currency = claimText(member(map, "currency"), claim.currency);
  claim.status = parseClaimStatus(claimText(member(map, "status")));
  claim.statusDisplay = claimText(member(map, "status_display"));
  claim.submissionDate = claimOptionalText(member(map, "submission_date"));
  claim.adjudicationDate = claimOptionalText(member(map, "adjudication_date"));
  claim.denialCode = claimText(member(map, "denial_code"));
  claim.denialReason = claimText(member(map, "denial_reason"));
  for (const Json& code : claimList(map, "icd10_diagnosis_codes", "icd10_codes")) {
    claim.icd10DiagnosisCodes.append(textFormQ(code));
  }
  for (const Json& service : claimList(map, "itemized_services_json", "cpt_codes")) {
    // The maps are stored as received, without looking inside; this check is what lets
    // itemizedServices promise maps.
    if (!service.is_object()) throw FormatError("An itemised service of a claim must be a map");
    claim.itemizedServices.push_back(service);
  }
  return claim;
}

// Since just the first keys are written, a claim received with "invoice_id" is stored with
// "master_invoice" and reads back the same.
Json TpaClaim::toJson() const {
  Json codes = Json::array();
  for (const QString& code : icd10DiagnosisCodes) codes.push_back(toStd(code));
  Json services = Json::array();
  for (const Json& service : itemizedServices) services.push_back(service);
  return Json{{"id", id},
              {"claim_reference", toStd(claimReference)},
              {"patient", toStd(patient)},
              {"patient_name", toStd(patientName)},
              {"insurance_policy", insurancePolicy},
              {"company_name", toStd(companyName)},
              {"master_invoice", masterInvoice},
              {"total_billed_amount", totalBilledAmount.toFixed(2)},
              {"approved_amount", approvedAmount.toFixed(2)},
              {"co_payment_deductible", coPaymentDeductible.toFixed(2)},
              {"currency", toStd(currency)},
              {"status", toStd(serverCode(status))},
              {"status_display", toStd(statusDisplay)},
              {"submission_date", claimDate(submissionDate)},
              {"adjudication_date", claimDate(adjudicationDate)},
              {"denial_code", toStd(denialCode)},
              {"denial_reason", toStd(denialReason)},
              {"icd10_diagnosis_codes", std::move(codes)},
              {"itemized_services_json", std::move(services)}};
}

ReadRows<TpaClaim> readTpaClaimRows(const Json& list, const QString& listName) {
  return readListRows<TpaClaim>(list, listName, &TpaClaim::fromJson);
}

QString tpaClaimAppealPath(qint64 claimId) {
  // Claim 57 gives "finance/tpa-claims/57/appeal/".
  return QStringLiteral("finance/tpa-claims/") + pathSegment(QString::number(claimId)) +
         QStringLiteral("/appeal/");
}

// Works on its own copy, so the caller has to store the result. Just the status and its text
// change; amounts, dates and any earlier denial code and reason stay on the claim.
TpaClaim appealedClaim(TpaClaim claim) {
  claim.status = ClaimStatus::appealed;
  claim.statusDisplay = kUnderAppealDisplay;
  return claim;
}

TpaClaim queuedAppealPlaceholder(qint64 claimId) {
  TpaClaim claim;
  claim.id = claimId;
  claim.claimReference = kQueuedAppealReference;
  // A new TpaClaim starts with "Patient" and "Insurance Provider", which would look like known
  // names here. Cleared, they are also stored as empty texts, and fromJson keeps those empty.
  claim.patientName.clear();
  claim.companyName.clear();
  return appealedClaim(std::move(claim));
}

}  // namespace hc
