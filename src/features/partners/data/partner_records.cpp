/*
 * Turns the JSON rows of partner replies into typed records for prescriptions, shelf items,
 * contracts and purchase orders. The small readers at the top treat an absent key and a null
 * alike, and they settle what a value of the wrong kind does: some give the fallback, others throw
 * FormatError and so reject the whole row. Each fromJson builds a record with its defaults, then
 * overwrites the fields, often passing the default itself as the fallback. Nested maps are
 * generally preferred over the flat keys of the same row.
 */
#include "features/partners/data/partner_records.h"

#include "core/errors.h"
#include "core/network/api_response.h"

#include <string_view>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The value under `key` when present and not null.
const Json* partnerPresentValue(const Json& row, std::string_view key) {
  // The pointer refers into `row` and is valid only while that row lives unchanged. A row that is
  // not a map counts as one without the key.
  if (!row.is_object()) return nullptr;
  const auto it = row.find(key);
  if (it == row.end() || it->is_null()) return nullptr;
  return &*it;
}

// A text value: its text form; a map or a list rejects the row.
std::optional<QString> partnerRowText(const Json& row, std::string_view key) {
  const Json* value = partnerPresentValue(row, key);
  if (!value) return std::nullopt;
  // Only maps and lists are refused; a number or a flag is accepted and becomes its text form.
  if (value->is_structured())
    throw FormatError("\"" + std::string(key) + "\" holds a " + value->type_name() +
                      " where a text belongs.");
  return textFormQ(*value);
}

QString partnerRowTextOr(const Json& row, std::string_view key, const QString& fallback) {
  // The fallback covers absent and null only. An empty text from the server is a value and stays
  // empty.
  return partnerRowText(row, key).value_or(fallback);
}

// The first of `keys` that is present, as text.
QString partnerFirstText(const Json& row, std::initializer_list<std::string_view> keys,
                         const QString& fallback) {
  for (std::string_view key : keys) {
    // Presence decides, not content: with "buyer_name" as "" and "clinic_name" as "North", the
    // result is "". Keys after the first hit are not looked at, so a map or list under them does
    // no harm.
    if (auto text = partnerRowText(row, key)) return *text;
  }
  return fallback;
}

// A nested map: none when absent; anything but a map rejects the row.
const Json* partnerRowMap(const Json& row, std::string_view key) {
  const Json* value = partnerPresentValue(row, key);
  if (value && !value->is_object()) throw FormatError("\"" + std::string(key) + "\" is not a map.");
  return value;
}

long long partnerWholeOr(const Json& row, std::string_view key, long long fallback) {
  const Json* value = partnerPresentValue(row, key);
  if (!value) return fallback;
  // A value that cannot be read as a whole number gives the fallback instead of rejecting the row,
  // unlike a wrong kind in partnerRowText.
  return readIntegerText(*value).value_or(fallback);
}

std::optional<double> partnerRealOf(const Json& row, std::string_view key) {
  const Json* value = partnerPresentValue(row, key);
  // Absent and unreadable both come back as no value; a caller that needs to tell them apart has
  // to check for presence first, as the shelf price does.
  return value ? partnerRealNumber(*value) : std::nullopt;
}

bool partnerFlagIsTrue(const Json& row, std::string_view key) {
  const Json* value = partnerPresentValue(row, key);
  // Only a JSON true counts. The number 1 or the text "true" reads as false.
  return value && value->is_boolean() && value->get<bool>();
}

void partnerRequireMap(const Json& row, const char* what) {
  // Needed because the readers above treat a non-map as an empty row: without this check a stray
  // text in the list would become a record made of defaults.
  if (!row.is_object()) throw FormatError(std::string(what) + " is not a map.");
}

}  // namespace

void checkPartnerReply(const Json& reply) {
  checkApiReply(reply, u"Unexpected API Error"_s);
}

std::optional<double> partnerRealNumber(const Json& value) {
  // Flags are turned away before readNumber sees them, so a true can never end up as a price.
  if (value.is_boolean()) return std::nullopt;
  return readNumber(value);
}

PharmacyPrescription PharmacyPrescription::fromJson(const Json& row) {
  partnerRequireMap(row, "A prescription row");
  PharmacyPrescription p;
  p.id = partnerWholeOr(row, "id", 0);
  const Json* medication = partnerPresentValue(row, "medication");
  // Dropping it to null also steers the reads below: the name then comes from "medication_name",
  // and the approval flag stays false.
  if (medication && !medication->is_object()) medication = nullptr;  // a bare id
  std::optional<QString> name = medication ? partnerRowText(*medication, "name") : std::nullopt;
  p.medicationName = name ? *name : partnerRowTextOr(row, "medication_name", p.medicationName);
  p.dose = partnerRowTextOr(row, "dose", {});
  p.frequency = partnerRowTextOr(row, "frequency", {});
  p.duration = partnerRowTextOr(row, "duration", {});
  p.status = partnerRowTextOr(row, "status", p.status);
  p.isDaw = partnerFlagIsTrue(row, "is_daw");
  p.requiresSbdmaApproval = medication && partnerFlagIsTrue(*medication, "requires_sbdma_approval");

  // Each step needs the one before it, so a missing link leaves everything below it null and the
  // flat keys of the row take over. A link that is present but not a map throws and rejects the
  // prescription.
  const Json* record = partnerRowMap(row, "clinical_record");
  const Json* appointment = record ? partnerRowMap(*record, "appointment") : nullptr;
  const Json* patient = appointment ? partnerRowMap(*appointment, "patient") : nullptr;
  const Json* doctor = appointment ? partnerRowMap(*appointment, "doctor") : nullptr;
  std::optional<QString> patientId =
      patient ? partnerRowText(*patient, "patient_id") : std::nullopt;
  // Stays without a value when neither place has an id, whereas the patient and doctor names fall
  // back to the record's default text.
  p.patientId = patientId ? patientId : partnerRowText(row, "patient_id");
  std::optional<QString> patientName =
      patient ? partnerRowText(*patient, "full_name") : std::nullopt;
  p.patientName = patientName ? *patientName : partnerRowTextOr(row, "patient_name", p.patientName);
  std::optional<QString> doctorName = doctor ? partnerRowText(*doctor, "full_name") : std::nullopt;
  p.doctorName = doctorName ? *doctorName : partnerRowTextOr(row, "doctor_name", p.doctorName);

  p.medicationId = medication ? partnerRowText(*medication, "id") : std::nullopt;
  p.pharmacistQuery = partnerRowText(row, "pharmacist_query");
  return p;
}

PharmacyShelfItem PharmacyShelfItem::fromJson(const Json& row) {
  partnerRequireMap(row, "A shelf row");
  PharmacyShelfItem item;
  item.id = partnerWholeOr(row, "id", 0);
  const Json* detail = partnerPresentValue(row, "medication_details");
  if (!detail) detail = partnerPresentValue(row, "medication");
  // "medication" may be a map or a bare id. A bare id is no detail, but the row itself is then
  // read for it: "medication": 7 and "medication": {"id": 7} both give medicationId 7.
  if (detail && !detail->is_object()) detail = nullptr;

  item.medicationId =
      detail ? partnerWholeOr(*detail, "id", 0) : partnerWholeOr(row, "medication", 0);
  // The row's own text, else the detail's when the row's is empty.
  const auto ownOrDetail = [&](std::string_view key, std::string_view detailKey) {
    // Absent, null and "" all end up as an empty text here, so each of them lets the detail's
    // value in.
    QString text = partnerRowTextOr(row, key, {});
    if (text.isEmpty() && detail) text = partnerRowTextOr(*detail, detailKey, {});
    return text;
  };
  item.name = ownOrDetail("drug_name", "name");
  item.strength = ownOrDetail("strength", "strength");
  item.form = ownOrDetail("form", "form");
  item.isInStock = partnerFlagIsTrue(row, "is_in_stock");
  // Kept optional so that no custom price stays distinct from a custom price of 0.
  item.customPrice = partnerRealOf(row, "custom_price");
  // The row's price wins by being present, even if it is 0. One that cannot be read gives 0.0 and
  // does not fall through to the detail's price.
  if (partnerPresentValue(row, "price")) {
    item.price = partnerRealOf(row, "price").value_or(0.0);
  } else if (detail) {
    item.price = partnerRealOf(*detail, "price").value_or(0.0);
  }
  item.quantityInStock = partnerWholeOr(row, "quantity_in_stock", 0);
  // The 10 stands in for a missing or unreadable level only; a level of 0 sent by the server is
  // kept.
  item.safetyStockLevel = partnerWholeOr(row, "safety_stock_level", 10);
  return item;
}

const std::vector<ContractPaymentTerm>& contractPaymentTerms() {
  // Built once on the first call and kept until the program ends, so callers may hold on to the
  // reference. The codes must stay in lower case, because B2bContract::fromJson compares them with
  // lowered text.
  static const std::vector<ContractPaymentTerm> terms{
      {QStringLiteral("cod"), QStringLiteral("Cash on Delivery (COD)")},
      {QStringLiteral("net30"), QStringLiteral("Net 30 Days")},
      {QStringLiteral("net60"), QStringLiteral("Net 60 Days")},
      {QStringLiteral("prepaid"), QStringLiteral("Prepaid Transfer")},
  };
  return terms;
}

B2bContract B2bContract::fromJson(const Json& row) {
  partnerRequireMap(row, "A contract row");
  B2bContract c;
  c.id = partnerWholeOr(row, "id", 0);
  c.buyerName =
      partnerFirstText(row, {"buyer_name", "buyer_partner_name", "clinic_name"}, c.buyerName);
  c.medicationName = partnerRowTextOr(row, "medication_name", c.medicationName);
  c.price = partnerRealOf(row, "decrypted_price").value_or(0.0);
  c.minimumOrderQuantity = partnerWholeOr(row, "minimum_order_quantity", 1);
  // Without the server's label the terms are named after their code, so a
  // "net30" contract never reads as cash on delivery.
  if (auto label = partnerRowText(row, "payment_terms_display")) {
    c.paymentTermsLabel = *label;
  } else {
    // Cash on delivery keeps its short default.
    const QString code = partnerRowTextOr(row, "payment_terms", {}).trimmed().toLower();
    for (const ContractPaymentTerm& term : contractPaymentTerms()) {
      if (term.code == code && code != u"cod") c.paymentTermsLabel = term.label;
    }
  }
  c.status = partnerRowTextOr(row, "status", c.status);
  c.isActive = partnerFlagIsTrue(row, "is_active");
  c.createdAt = partnerRowTextOr(row, "created_at", {});
  return c;
}

PurchaseOrderLine PurchaseOrderLine::fromJson(const Json& line) {
  // A line is counted whatever it holds.
  return {.id = line.is_object() ? partnerWholeOr(line, "id", 0) : 0};
}

bool PurchaseOrder::isFulfilled() const {
  // Two status words mean the same here, and case does not matter: "Completed" counts as
  // fulfilled.
  const QString lower = status.toLower();
  return lower == u"fulfilled" || lower == u"completed";
}

PurchaseOrder PurchaseOrder::fromJson(const Json& row) {
  partnerRequireMap(row, "A purchase order");
  PurchaseOrder order;
  order.id = partnerWholeOr(row, "id", 0);
  order.number = partnerRowTextOr(row, "po_number", {});
  order.buyerName = partnerFirstText(row, {"buyer_name", "clinic_name"}, order.buyerName);
  order.buyerPhone = partnerFirstText(row, {"buyer_phone", "phone"}, {});
  order.status = partnerRowTextOr(row, "status", order.status);
  order.date = partnerFirstText(row, {"date", "created_at"}, {});
  order.totalEstimatedCost = partnerRealOf(row, "total_estimated_cost").value_or(0.0);
  // A missing or null "items" gives an order without lines. Anything else that is not a list
  // rejects the whole order, so a malformed one cannot pass for an empty one.
  if (const Json* items = partnerPresentValue(row, "items")) {
    if (!items->is_array()) throw FormatError("\"items\" of a purchase order is not a list.");
    order.lines.reserve(items->size());
    for (const Json& line : *items) order.lines.push_back(PurchaseOrderLine::fromJson(line));
  }
  return order;
}

}  // namespace hc
