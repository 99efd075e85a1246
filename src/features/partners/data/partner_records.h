#pragma once
// The rows of the partner workspace, read from the maps the partner endpoints
// send: the pharmacy's prescriptions and shelf, the B2B contract prices and
// the supplier's purchase orders.
//
// Each fromJson() reads its row leniently: a missing key or null gives the
// field's default, a number or flag where a text is expected gives its text
// form, and a number that does not read gives the default. Whole numbers are
// read from the value's text ("12" and 12 give 12; "12.5", 12.5 and "x" give
// the default). A row is rejected (FormatError) only when it is not a map or
// when a value that must be a map or a list holds something else, or a text
// holds a map or a list; the workspace then leaves that row out.

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

// Lists of maps as the server sent them.
using JsonRows = std::vector<Json>;

// The reply check of every partner endpoint: returns when the reply is a map
// whose "status" is "success", else throws ApiReplyError with the reply's
// "message" or "Unexpected API Error".
void checkPartnerReply(const Json& reply);

// The value (a number or a numeric text) as a real number; none otherwise.
std::optional<double> partnerRealNumber(const Json& value);

// One row of the pharmacy's prescription queue ("pharmacy/queue/").
struct PharmacyPrescription {
  long long id = 0;
  QString medicationName = QStringLiteral("Unknown");
  QString dose;
  QString frequency;
  QString duration;
  QString status = QStringLiteral("sent");  // "dispensed" once handed out
  bool isDaw = false;                       // dispense as written
  bool requiresSbdmaApproval = false;       // a controlled medicine
  std::optional<QString> patientId;
  QString patientName = QStringLiteral("Patient");
  QString doctorName = QStringLiteral("Doctor");
  std::optional<QString> medicationId;
  std::optional<QString> pharmacistQuery;

  // The medication is the row's "medication" when that is a map; the patient
  // and the doctor come from "clinical_record" -> "appointment" when present,
  // else from the row's "patient_id", "patient_name" and "doctor_name".
  static PharmacyPrescription fromJson(const Json& row);
  bool operator==(const PharmacyPrescription&) const = default;
};

// One row of the pharmacy's shelf ("pharmacy/inventory/").
struct PharmacyShelfItem {
  long long id = 0;
  long long medicationId = 0;
  QString name;
  QString strength;
  QString form;
  bool isInStock = false;
  std::optional<double> customPrice;
  double price = 0.0;
  long long quantityInStock = 0;
  long long safetyStockLevel = 10;

  // The price shown and edited: the custom price when there is one.
  double shownPrice() const { return customPrice.value_or(price); }

  // The detail is "medication_details", else "medication", used only when it
  // is a map: it gives the medication id, and the name, strength, form and
  // price that the row leaves empty.
  static PharmacyShelfItem fromJson(const Json& row);
  bool operator==(const PharmacyShelfItem&) const = default;
};

// A payment term a contract can carry: the code sent as "payment_terms" and
// its label, the same in both languages ("cod" first).
struct ContractPaymentTerm {
  QString code;
  QString label;
};
const std::vector<ContractPaymentTerm>& contractPaymentTerms();

// One B2B contract price ("b2b/contracts/").
struct B2bContract {
  long long id = 0;
  QString buyerName = QStringLiteral("Facility");
  QString medicationName = QStringLiteral("Medication");
  double price = 0.0;  // "decrypted_price"
  long long minimumOrderQuantity = 1;
  QString paymentTermsLabel = QStringLiteral("Cash on Delivery");
  QString status = QStringLiteral("active");
  bool isActive = false;
  QString createdAt;

  static B2bContract fromJson(const Json& row);
  bool operator==(const B2bContract&) const = default;
};

// One line of a purchase order; only the number of lines is shown.
struct PurchaseOrderLine {
  long long id = 0;

  static PurchaseOrderLine fromJson(const Json& line);
  bool operator==(const PurchaseOrderLine&) const = default;
};

// A purchase order a buyer sent the supplier (the supplier dashboard's
// "pending_purchase_orders").
struct PurchaseOrder {
  long long id = 0;
  QString number;  // "po_number"
  // Empty when the order names no buyer: screens show their own words for
  // an unnamed buyer, in the interface's language.
  QString buyerName;
  QString buyerPhone;
  QString status = QStringLiteral("draft");
  QString date;  // "date", else "created_at", as sent
  double totalEstimatedCost = 0.0;
  std::vector<PurchaseOrderLine> lines;  // "items"

  // "fulfilled" or "completed", in any case.
  bool isFulfilled() const;

  static PurchaseOrder fromJson(const Json& row);
  bool operator==(const PurchaseOrder&) const = default;
};

}  // namespace hc
