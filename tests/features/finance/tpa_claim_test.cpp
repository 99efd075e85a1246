// The insurance claim record: the keys the claim services name in two ways,
// the defaults, the strict integers and lists, and the writing form.

#include "features/finance/data/tpa_claim.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace hc {
namespace {

// Each case gives the record only the keys it is about, so everything else falls to the defaults,
// and a lambda checks just the fields concerned.
TEST(TpaClaimTest, ReadsFirstKeysAlternatesAndDefaults) {
  // The name is used for the trace only; it tells which map failed.
  struct Case {
    const char* name;
    Json map;
    std::function<void(const TpaClaim&)> check;
  };
  const Case cases[] = {
      {"reference from the alternate key",
       {{"reference_number", "REF-9"}},
       [](const TpaClaim& c) { EXPECT_EQ(c.claimReference, "REF-9"); }},
      {"claim_reference wins over the alternate",
       {{"claim_reference", "CLM-1"}, {"reference_number", "REF-9"}},
       [](const TpaClaim& c) { EXPECT_EQ(c.claimReference, "CLM-1"); }},
      {"a null first key falls back",
       {{"claim_reference", nullptr}, {"reference_number", "REF-9"}},
       [](const TpaClaim& c) { EXPECT_EQ(c.claimReference, "REF-9"); }},
      {"claimed amount as billed",
       {{"claimed_amount", 250000}},
       [](const TpaClaim& c) { EXPECT_EQ(c.totalBilledAmount, Money::whole(250000)); }},
      {"approved amount from text",
       {{"approved_amount", "1200.5"}, {"co_payment_deductible", "n/a"}},
       [](const TpaClaim& c) {
         // Money counts in ten-thousandths: 1200.5 x 10,000 = 12,005,000 units.
         EXPECT_EQ(c.approvedAmount, Money::fromUnits(12'005'000));
         // A text that is no number gives zero and does not fail the record, unlike a malformed
         // list.
         EXPECT_EQ(c.coPaymentDeductible, Money());
       }},
      {"rejected in lower case with blanks",
       {{"status", " rejected "}},
       [](const TpaClaim& c) { EXPECT_EQ(c.status, ClaimStatus::denied); }},
      {"pending",
       {{"status", "pending"}},
       [](const TpaClaim& c) { EXPECT_EQ(c.status, ClaimStatus::inReview); }},
      {"a word outside the table",
       {{"status", "archived"}},
       [](const TpaClaim& c) { EXPECT_EQ(c.status, ClaimStatus::draft); }},
      {"defaults of an empty map", Json::object(),
       [](const TpaClaim& c) {
         // The names and the currency have readable defaults, while a missing date stays unset and
         // missing lists are empty.
         EXPECT_EQ(c.patientName, "Patient");
         EXPECT_EQ(c.companyName, "Insurance Provider");
         EXPECT_EQ(c.currency, "YER");
         EXPECT_EQ(c.status, ClaimStatus::draft);
         EXPECT_FALSE(c.submissionDate);
         EXPECT_TRUE(c.icd10DiagnosisCodes.isEmpty());
         EXPECT_TRUE(c.itemizedServices.empty());
       }},
      {"numbers as texts, texts as integers",
       {{"patient_id", 42}, {"insurance_policy", "7"}, {"invoice_id", 9}, {"denial_code", 45}},
       [](const TpaClaim& c) {
         // Conversion goes both ways: the number 42 becomes the text "42" for the patient, and the
         // text "7" becomes the integer 7 for the policy.
         EXPECT_EQ(c.patient, "42");
         EXPECT_EQ(c.insurancePolicy, 7);
         EXPECT_EQ(c.masterInvoice, 9);
         EXPECT_EQ(c.denialCode, "45");
       }},
      {"12.0 is no whole number",
       {{"id", 12.0}, {"master_invoice", "12.0"}},
       [](const TpaClaim& c) {
         // Integers are read strictly: neither the floating 12.0 nor the text "12.0" is cut down
         // to 12, and both fall back to 0.
         EXPECT_EQ(c.id, 0);
         EXPECT_EQ(c.masterInvoice, 0);
       }},
      {"diagnosis codes as texts, from the alternate key",
       {{"icd10_codes", {10, "K80.2"}}, {"cpt_codes", {{{"code", "47562"}, {"qty", 1}}}}},
       [](const TpaClaim& c) {
         // Codes may arrive as numbers; 10 is turned into "10" and the order is kept.
         EXPECT_EQ(c.icd10DiagnosisCodes, (QStringList{"10", "K80.2"}));
         // Guards the index below. A failed ASSERT leaves only this lambda, so the remaining cases
         // still run.
         ASSERT_EQ(c.itemizedServices.size(), 1u);
         EXPECT_EQ(c.itemizedServices[0], (Json{{"code", "47562"}, {"qty", 1}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(TpaClaim::fromJson(c.map));
  }
}

TEST(TpaClaimTest, AListThatIsNoListFailsTheRecord) {
  // Lists are strict where single values are lenient: a lone code is not wrapped into a list of
  // one.
  EXPECT_THROW(TpaClaim::fromJson({{"icd10_diagnosis_codes", "K80.2"}}), FormatError);
  // The braces make an object with the key "code", not a list, and the alternate key is held to
  // the same rule.
  EXPECT_THROW(TpaClaim::fromJson({{"icd10_codes", {{"code", "K80"}}}}), FormatError);
  // Here the value is a list, but its entry is a text where a map is required.
  EXPECT_THROW(TpaClaim::fromJson({{"itemized_services_json", {"47562"}}}), FormatError);
  EXPECT_THROW(TpaClaim::fromJson(Json::array()), FormatError);
  // Null counts as absent, so it gives an empty list instead of an error.
  EXPECT_NO_THROW(TpaClaim::fromJson({{"icd10_diagnosis_codes", nullptr}}));
}

TEST(TpaClaimTest, WritesEveryFieldUnderItsFirstKey) {
  // Read mostly through alternate keys, such as reference_number and icd10_codes, so that the
  // written form shows each value moving to its first key.
  const TpaClaim claim = TpaClaim::fromJson({{"id", 3},
                                             {"reference_number", "REF-3"},
                                             {"patient_id", "p-1"},
                                             {"claimed_amount", 250000},
                                             {"approved_amount", "1200.5"},
                                             {"status", "approved"},
                                             {"submission_date", "2026-01-05"},
                                             {"icd10_codes", {10}}});
  const Json written = claim.toJson();
  // Writing fills in what was not given: amounts are texts with two decimals ("1200.5" becomes
  // "1200.50"), the status is its upper-case word, an unset date is null and empty lists are still
  // written.
  const Json expected{{"id", 3},
                      {"claim_reference", "REF-3"},
                      {"patient", "p-1"},
                      {"patient_name", "Patient"},
                      {"insurance_policy", 0},
                      {"company_name", "Insurance Provider"},
                      {"master_invoice", 0},
                      {"total_billed_amount", "250000.00"},
                      {"approved_amount", "1200.50"},
                      {"co_payment_deductible", "0.00"},
                      {"currency", "YER"},
                      {"status", "APPROVED"},
                      {"status_display", ""},
                      {"submission_date", "2026-01-05"},
                      {"adjudication_date", nullptr},
                      {"denial_code", ""},
                      {"denial_reason", ""},
                      {"icd10_diagnosis_codes", {"10"}},
                      {"itemized_services_json", Json::array()}};
  EXPECT_EQ(dumpCompact(written), dumpCompact(expected));  // the key order too
  // Reading the written form back must give an equal record, so no default or conversion may
  // change on a second pass.
  EXPECT_EQ(TpaClaim::fromJson(written), claim);
}

}  // namespace
}  // namespace hc
