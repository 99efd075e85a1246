#pragma once
// The partner workspace's data access: the dashboards of the pharmacy,
// laboratory, radiology, supplier and aggregator users, their B2B contracts
// and franchise branches, and the writes they make.
//
// One instance serves the application, from the service locator
// (serviceLocator().get<PartnerRepository>(), registered by the partners
// area). The offline-first implementation is OfflinePartnerRepository.
//
// Reads are offline-first and never report a network failure: each asks the
// server when the device is online, keeps what it got in the encrypted cache
// box "b2b_partners_offline_cache" under its own key, and answers the kept
// copy (an empty list or map when there is none) while offline, when the
// call fails, when the reply does not say "success" or when its "data" has
// the wrong shape. Of a list, only the map elements are kept. A read throws
// only when the cache box cannot be used or holds a value of the wrong shape
// under its key.
//
// Writes answer a WriteOutcome (core/offline/write_outcome.h): posted (the
// reply said "success"), queued in the outbox at the write's priority
// (offline, no answer, a time-out, 5xx or 429), or refused (any other reply,
// "status" other than "success" included; nothing is queued). Every write
// carries a fresh "offline_id". A write the outbox could not keep throws
// OutboxWriteError. Main thread only.

#include "core/json.h"
#include "core/offline/write_outcome.h"
#include "features/partners/data/partner_records.h"
#include "features/partners/data/partner_write_requests.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace hc {

namespace partner_cache {
inline const QString box = QStringLiteral("b2b_partners_offline_cache");
inline const QString aggregatorDashboard = QStringLiteral("aggregator_dashboard_cache");
inline const QString supplierDashboard = QStringLiteral("supplier_dashboard_cache");
inline const QString claimableCatalog = QStringLiteral("claimable_catalog_cache");
inline const QString radiologyOrders = QStringLiteral("pending_rad_orders_cache");
inline const QString labOrders = QStringLiteral("pending_lab_orders_cache");
inline const QString branches = QStringLiteral("partner_branches_cache");
inline const QString contracts = QStringLiteral("b2b_contracts_cache");
inline const QString pharmacyInventory = QStringLiteral("pharmacy_inventory_cache");
inline const QString pharmacyQueue = QStringLiteral("pharmacy_queue_cache");
}  // namespace partner_cache

// Outbox priorities of the partner writes (higher is pushed first).
namespace partner_priority {
inline constexpr int contractToggle = 50;
inline constexpr int catalogClaim = 50;
inline constexpr int shelfAddition = 50;
inline constexpr int booking = 90;
inline constexpr int contractPrice = 90;
inline constexpr int catalogProduct = 90;
inline constexpr int resultUpload = 90;
inline constexpr int orderFulfilment = 100;
inline constexpr int branchDeploy = 100;
inline constexpr int pharmacyShelf = 50;        // stock levels and prices
inline constexpr int newMedication = 90;        // a brand-new drug onto the shelf
inline constexpr int dispense = 90;             // an ordinary prescription
inline constexpr int controlledDispense = 100;  // a controlled one, with its audit token
}  // namespace partner_priority

// The replies a dispense answers when it was kept in the outbox: the device
// was offline, or the server gave no answer.
namespace pharmacy_queued_reply {
inline const QString dispensedOffline = QStringLiteral("تم الصرف بنجاح (وضع عدم الاتصال)");
inline const QString dispensedUnanswered = QStringLiteral("تم الصرف محلياً وسيتم التحديث سحابياً.");
inline const QString auditedOffline = QStringLiteral("تم التحقق الأمني وصرف الدواء محلياً.");
inline const QString auditedUnanswered =
    QStringLiteral("تم التوثيق الأمني وسيتم الترحيل عند توفر الشبكة.");
}  // namespace pharmacy_queued_reply

class PartnerRepository {
 public:
  virtual ~PartnerRepository() = default;

  // --- reads ---
  // GET "partners/aggregator/": the aggregator's figures and "recent_bookings".
  virtual QCoro::Task<Json> fetchAggregatorDashboard() = 0;
  // GET "partners/supplier/dashboard/": the supplier's figures and
  // "pending_purchase_orders".
  virtual QCoro::Task<Json> fetchSupplierDashboard() = 0;
  // GET "partners/drugs/claim-catalog/": products a supplier may claim.
  virtual QCoro::Task<JsonRows> fetchClaimableCatalog() = 0;
  // GET "partners/radiology/": incoming radiology requests.
  virtual QCoro::Task<JsonRows> fetchRadiologyOrders() = 0;
  // GET "partners/laboratory/": incoming laboratory requests.
  virtual QCoro::Task<JsonRows> fetchLabOrders() = 0;
  // GET "partners/branches/": the partner's franchise branches.
  virtual QCoro::Task<JsonRows> fetchBranches() = 0;
  // GET "b2b/contracts/": the partner's contract prices.
  virtual QCoro::Task<JsonRows> fetchContracts() = 0;
  // GET "pharmacy/queue/": the pharmacy's prescriptions; a failure is logged
  // as "getPharmacyQueue offline fallback" before the kept copy is answered.
  virtual QCoro::Task<JsonRows> getPharmacyQueue() = 0;
  // GET "pharmacy/inventory/": the pharmacy's shelf.
  virtual QCoro::Task<JsonRows> getPharmacyInventory() = 0;

  // --- writes (POST) ---
  // "partners/aggregator/quick-book-ajax/", priority 90.
  virtual QCoro::Task<WriteOutcome> submitDirectBooking(DirectBookingRequest booking) = 0;
  // "b2b/contracts/add/", priority 90.
  virtual QCoro::Task<WriteOutcome> addContractPrice(ContractPriceRequest contract) = 0;
  // "management/contract-pricing/<id>/toggle-ajax/", no body, priority 50.
  virtual QCoro::Task<WriteOutcome> toggleContractPricing(long long contractId) = 0;
  // "partners/drugs/claim-ajax/<id>/", no body, priority 50.
  virtual QCoro::Task<WriteOutcome> claimCatalogDrug(long long productId) = 0;
  // "pharmacy/inventory/add/<id>/", no body, priority 50: a catalogue drug
  // onto the pharmacy's shelf.
  virtual QCoro::Task<WriteOutcome> addToPharmacyInventory(long long drugId) = 0;
  // "partners/drugs/add/<type>/" ("drug", "device" or "instrument"), the
  // product's fields as typed, priority 90.
  virtual QCoro::Task<WriteOutcome> addCatalogProduct(QString type, Json product) = 0;
  // "partners/supplier/po/<id>/fulfill/", no body, priority 100.
  virtual QCoro::Task<WriteOutcome> fulfillPurchaseOrder(long long orderId) = 0;
  // "partners/rads/upload-ajax/<id>/", a multipart form: the fields, then the
  // file parts "report_file" and "dicom_archive" of the files given, each
  // named after the last segment of its path; priority 90.
  virtual QCoro::Task<WriteOutcome> uploadRadiologyReport(RadiologyReportUpload report) = 0;
  // "partners/labs/upload-ajax/<id>/", the same with "report_file"; priority 90.
  virtual QCoro::Task<WriteOutcome> uploadLabResult(LabResultUpload result) = 0;
  // "partners/branches/deploy/", priority 100. Posted, the reply's "data"
  // holds "credentials" ("username", "password") of the branch's account;
  // queued, the server issues them once the write arrives.
  virtual QCoro::Task<WriteOutcome> deployBranch(BranchDeployRequest branch) = 0;

  // --- the pharmacy's writes ---
  // The shelf writes and both dispenses edit the kept copy first (where they
  // have an edit) and undo that edit when the server refuses them.
  //
  // "pharmacy/inventory/adjust-stock/<id>/" {"quantity_in_stock",
  // "safety_stock_level"}, priority 50. Before anything is sent, every kept
  // shelf row of that "id" takes both values, and "is_in_stock" becomes
  // whether the quantity is above 0.
  virtual QCoro::Task<WriteOutcome> adjustPharmacyStock(long long itemId, long long quantity,
                                                        long long safetyLevel) = 0;
  // "pharmacy/inventory/price/<id>/" {"price"}, priority 50.
  virtual QCoro::Task<WriteOutcome> setPharmacyShelfPrice(long long itemId, double price) = 0;
  // "partners/pharmacy/inventory/add-brand-new/": the form's fields as given,
  // priority 90.
  virtual QCoro::Task<WriteOutcome> addBrandNewMedication(Json fields) = 0;
  // "pharmacy/dispense/<id>/" {"prescription_id"}, priority 90; the kept
  // queue row is marked dispensed first. Queued, the outcome's reply is
  // {"status": "success", "message": ...} with pharmacy_queued_reply's
  // dispensedOffline (the device was offline) or dispensedUnanswered.
  virtual QCoro::Task<WriteOutcome> dispensePrescription(long long prescriptionId) = 0;
  // The same for a controlled medicine, priority 100, the body
  // {"prescription_id", "token", "timestamp"}; the request also carries the
  // token in "X-Audit-Token" and "X-ISO-27001-Token" and the timestamp
  // (milliseconds since the epoch, decimal) in "X-Audit-Timestamp" and
  // "X-ISO-27001-Timestamp". Queued, the reply's message is auditedOffline or
  // auditedUnanswered. The token never reaches a log line.
  virtual QCoro::Task<WriteOutcome> dispenseWithAuditToken(long long prescriptionId, QString token,
                                                           qint64 timestampMs) = 0;
  // Sets "status" "dispensed" on every kept queue row of that "id"; a
  // failure is logged and goes no further.
  virtual void markPrescriptionDispensedLocally(long long prescriptionId) = 0;

  // --- online only: each throws what failed (no answer, a refusal, a
  // reply whose "status" is not "success") and keeps nothing ---
  // "pharmacy/excel/preview/": the file as the multipart part "excel_file",
  // named after the last segment of its path; the send and the receive time
  // out after the repository's spreadsheet time-out (180 s). The checked reply.
  virtual QCoro::Task<Json> previewPharmacyExcel(QString filePath) = 0;
  // "pharmacy/excel/confirm/" {"preview_id"}: the checked reply.
  virtual QCoro::Task<Json> confirmPharmacyExcel(QString previewId) = 0;
  // "pharmacy/inventory/<id>/toggle-stock/", no body: the checked reply.
  virtual QCoro::Task<Json> togglePharmacyStock(long long itemId) = 0;
  // "pharmacy/prescriptions/<id>/query/" {"query_text"} as typed.
  virtual QCoro::Task<Json> sendPrescriptionQuery(long long prescriptionId, QString text) = 0;
};

}  // namespace hc
