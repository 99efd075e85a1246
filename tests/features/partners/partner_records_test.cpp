// Reading the partner rows: defaults, fallbacks between keys, numbers from
// their text, and the rows that cannot be read at all.

#include "features/partners/data/partner_records.h"
#include "core/errors.h"
#include "features/partners/data/partner_write_requests.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

TEST(PharmacyRows, FallBackThroughTheirKeysAndKeepTheirDefaults) {
  // Here "medication" is a plain number, so the name has to come from the flat "medication_name"
  // key. The id arrives as the text "9" and is still read as a number, and the keys the row lacks
  // get their defaults.
  const PharmacyPrescription bare = PharmacyPrescription::fromJson(
      {{"id", "9"}, {"medication", 44}, {"medication_name", "Zinc"}});
  EXPECT_EQ(bare.id, 9);
  EXPECT_EQ(bare.medicationName, u"Zinc"_s);
  EXPECT_FALSE(bare.medicationId) << "a bare medication number is no medication map";
  EXPECT_EQ(bare.status, u"sent"_s);
  EXPECT_EQ(bare.patientName, u"Patient"_s);

  // The patient's name is given twice. The one nested under clinical_record, appointment and
  // patient wins over the row's own "patient_name", so "Row Name" must not appear. The numeric id
  // 44 inside the medication map comes out as text.
  const PharmacyPrescription nested = PharmacyPrescription::fromJson(
      {{"medication", {{"id", 44}, {"name", "Morphine"}, {"requires_sbdma_approval", true}}},
       {"is_daw", "true"},
       {"patient_name", "Row Name"},
       {"clinical_record",
        {{"appointment",
          {{"patient", {{"patient_id", "P-1"}, {"full_name", "Sara Ali"}}},
           {"doctor", {{"full_name", "Dr. Huda"}}}}}}}});
  EXPECT_EQ(nested.medicationName, u"Morphine"_s);
  EXPECT_EQ(nested.medicationId, u"44"_s);
  EXPECT_TRUE(nested.requiresSbdmaApproval);
  EXPECT_FALSE(nested.isDaw) << "only a true flag counts";
  EXPECT_EQ(nested.patientId, u"P-1"_s);
  EXPECT_EQ(nested.patientName, u"Sara Ali"_s);
  EXPECT_EQ(nested.doctorName, u"Dr. Huda"_s);

  // An empty "drug_name" counts as missing, so the name comes from "medication_details". A custom
  // price that is not a number leaves the field unset rather than zero.
  const PharmacyShelfItem shelf = PharmacyShelfItem::fromJson(
      {{"id", 3},
       {"drug_name", ""},
       {"quantity_in_stock", "12.5"},
       {"custom_price", "abc"},
       {"medication_details",
        {{"id", "44"}, {"name", "Zinc"}, {"form", "Tab"}, {"price", "250"}}}});
  EXPECT_EQ(shelf.medicationId, 44);
  EXPECT_EQ(shelf.name, u"Zinc"_s);
  EXPECT_EQ(shelf.form, u"Tab"_s);
  EXPECT_DOUBLE_EQ(shelf.price, 250.0);
  EXPECT_FALSE(shelf.customPrice);
  // Stock is a whole number: the text "12.5" is neither cut to 12 nor rounded, but reads as 0.
  EXPECT_EQ(shelf.quantityInStock, 0);
  EXPECT_EQ(shelf.safetyStockLevel, 10);
  // Unlike a prescription, a shelf row does accept a bare medication number as its medication id.
  EXPECT_EQ(PharmacyShelfItem::fromJson({{"medication", 8}}).medicationId, 8);
}

TEST(ContractRows, BuyerAndTermsFallBack) {
  const B2bContract c = B2bContract::fromJson({{"buyer_partner_name", "Al-Amal Pharmacy"},
                                               {"payment_terms", "net30"},
                                               {"is_active", true}});
  EXPECT_EQ(c.buyerName, u"Al-Amal Pharmacy"_s);
  EXPECT_EQ(c.paymentTermsLabel, u"Net 30 Days"_s) << "named after the code the server sent";
  // Absent terms are labelled just as an explicit "cod" is.
  for (const Json& cashTerms : {Json{{"payment_terms", "cod"}}, Json::object()}) {
    EXPECT_EQ(B2bContract::fromJson(cashTerms).paymentTermsLabel, u"Cash on Delivery"_s);
  }
  // A display text from the server is used as it stands, ahead of a label derived from the code.
  EXPECT_EQ(B2bContract::fromJson({{"payment_terms", "net60"}, {"payment_terms_display", "Net 60"}})
                .paymentTermsLabel,
            u"Net 60"_s);
  EXPECT_DOUBLE_EQ(c.price, 0.0);
  EXPECT_EQ(c.minimumOrderQuantity, 1);
  EXPECT_TRUE(c.isActive);
}

TEST(PurchaseOrderRows, StatusLinesAndTotal) {
  // The status is sent in capitals and still counts as fulfilled. The items mix a map, a text and
  // a number, and none is dropped.
  const PurchaseOrder done = PurchaseOrder::fromJson(
      {{"status", "COMPLETED"}, {"total_estimated_cost", "9.6"}, {"items", {{{"id", 1}}, "x", 3}}});
  EXPECT_TRUE(done.isFulfilled());
  EXPECT_EQ(done.lines.size(), 3u) << "lines count whatever they hold";
  EXPECT_DOUBLE_EQ(done.totalEstimatedCost, 9.6);

  // "clinic_name" stands in for the buyer, and a numeric phone becomes text.
  const PurchaseOrder bare = PurchaseOrder::fromJson({{"clinic_name", "Clinic A"}, {"phone", 777}});
  EXPECT_EQ(bare.status, u"draft"_s);
  EXPECT_FALSE(bare.isFulfilled());
  EXPECT_TRUE(bare.lines.empty());
  EXPECT_EQ(bare.buyerName, u"Clinic A"_s);
  EXPECT_EQ(bare.buyerPhone, u"777"_s);
}

TEST(PartnerRows, ShapesThatCannotBeReadRejectTheRow) {
  // A missing "items" gives an empty list, but one that is present and not a list throws.
  EXPECT_THROW(PurchaseOrder::fromJson({{"items", "three"}}), FormatError);
  EXPECT_THROW(PurchaseOrder::fromJson({{"po_number", {{"a", 1}}}}), FormatError);
  EXPECT_THROW(PharmacyPrescription::fromJson({{"clinical_record", "record 9"}}), FormatError);
  EXPECT_THROW(B2bContract::fromJson(Json::array()), FormatError);
}

TEST(ContractPriceForm, ReadsTheSheetsFields) {
  // A price that cannot be read, or an empty first field, yields no request at all.
  EXPECT_FALSE(ContractPriceRequest::fromForm(u"44"_s, u"abc"_s, u"1"_s, u"0"_s, u"cod"_s));
  EXPECT_FALSE(ContractPriceRequest::fromForm(u""_s, u"100"_s, u"1"_s, u"0"_s, u"cod"_s));
  // The later number fields fall back instead of failing: "2.5" is no whole number, so the minimum
  // order becomes 1, not 2, and the discount "abc" becomes 0.
  const auto lenient =
      ContractPriceRequest::fromForm(u"44"_s, u"100"_s, u"2.5"_s, u"abc"_s, u"prepaid"_s);
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient->minimumOrderQuantity, 1);
  EXPECT_DOUBLE_EQ(lenient->discountPercentage, 0.0);
}

}  // namespace
}  // namespace hc
