#pragma once
// TpaClaim: one insurance claim that the facility submits to the claims
// administrator acting for an insurer: what was billed to which insurer for
// which patient, what was approved, and where the claim stands.
//
// The server's claim services name several keys in two ways. fromJson reads
// the first key of each field and falls back to the second only when the
// first is missing or null:
//
//   claimReference   "claim_reference"        ("reference_number")
//   patient          "patient"                ("patient_id")
//   insurancePolicy  "insurance_policy"       ("insurance_policy_id")
//   masterInvoice    "master_invoice"         ("invoice_id")
//   totalBilled      "total_billed_amount"    ("claimed_amount")
//   icd10 codes      "icd10_diagnosis_codes"  ("icd10_codes")
//   services         "itemized_services_json" ("cpt_codes")
//
// Reading rules: texts take the value's text form (a number is accepted);
// integers read the text form as a whole number, so 12.0 and "12.0" give 0;
// amounts are read from numbers or numeric texts, 0 when unreadable; a list
// that is present but not a list, or a service that is not a map, fails the
// record with FormatError. The status is read by parseClaimStatus.
//
// toJson writes every field under its first key, in the order of the fields
// below: amounts as texts with two decimals, the status as its server code,
// the dates as texts or null.

#include "core/json.h"
#include "core/money.h"
#include "features/finance/data/finance_cache_lists.h"
#include "features/finance/data/finance_enums.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace hc {

struct TpaClaim {
  qint64 id = 0;
  QString claimReference;
  QString patient;  // the patient's identifier, as text
  QString patientName = QStringLiteral("Patient");
  qint64 insurancePolicy = 0;
  QString companyName = QStringLiteral("Insurance Provider");  // the insurer
  qint64 masterInvoice = 0;
  Money totalBilledAmount;
  Money approvedAmount;
  Money coPaymentDeductible;
  QString currency = QStringLiteral("YER");
  ClaimStatus status = ClaimStatus::draft;
  QString statusDisplay;
  std::optional<QString> submissionDate;
  std::optional<QString> adjudicationDate;
  QString denialCode;  // the reason code of a denial
  QString denialReason;
  QStringList icd10DiagnosisCodes;
  std::vector<Json> itemizedServices;  // maps

  // Throws FormatError when `map` is not a map or breaks a rule above.
  static TpaClaim fromJson(const Json& map);
  Json toJson() const;

  bool operator==(const TpaClaim&) const = default;
};

// The rows of a claim list that read (finance_cache_lists.h); a list that is
// no list throws FormatError.
ReadRows<TpaClaim> readTpaClaimRows(const Json& list, const QString& listName);

// The appeal endpoint of a claim: "finance/tpa-claims/<id>/appeal/".
QString tpaClaimAppealPath(qint64 claimId);

// The reference an appeal that waits in the outbox is told under.
inline const QString kQueuedAppealReference = QStringLiteral("CLM-APPEAL-QUEUED");
// What a claim under appeal is called until the server names it.
inline const QString kUnderAppealDisplay = QStringLiteral("Under Appeal");

// The claim marked under appeal: status appealed, "Under Appeal".
TpaClaim appealedClaim(TpaClaim claim);

// What an appeal queued for a claim that is not cached answers: the claim
// `claimId` under kQueuedAppealReference, appealed, with nothing else known.
TpaClaim queuedAppealPlaceholder(qint64 claimId);

}  // namespace hc
