#pragma once
// The application's PartnerRepository: the server through the shared client,
// the outbox for writes the server did not take, and the kept copies in the
// encrypted cache box "b2b_partners_offline_cache" of the signed-in tenant.
//
// A read pins the tenant it asked for: a reply that arrives after the user
// changed is kept in the box of the tenant it belongs to.

#include "features/partners/data/partner_repository.h"

#include <chrono>
#include <functional>

namespace hc {

class OfflinePartnerRepository final : public PartnerRepository {
 public:
  // The server client, the outbox and the connectivity check of every call;
  // the channel's uuids give each write its "offline_id".
  // `spreadsheetTimeout` bounds the send and the receive of the
  // spreadsheet preview.
  explicit OfflinePartnerRepository(
      WriteChannel channel,
      std::chrono::milliseconds spreadsheetTimeout = std::chrono::seconds(180));

  QCoro::Task<Json> fetchAggregatorDashboard() override;
  QCoro::Task<Json> fetchSupplierDashboard() override;
  QCoro::Task<JsonRows> fetchClaimableCatalog() override;
  QCoro::Task<JsonRows> fetchRadiologyOrders() override;
  QCoro::Task<JsonRows> fetchLabOrders() override;
  QCoro::Task<JsonRows> fetchBranches() override;
  QCoro::Task<JsonRows> fetchContracts() override;
  QCoro::Task<JsonRows> getPharmacyQueue() override;
  QCoro::Task<JsonRows> getPharmacyInventory() override;

  QCoro::Task<WriteOutcome> submitDirectBooking(DirectBookingRequest booking) override;
  QCoro::Task<WriteOutcome> addContractPrice(ContractPriceRequest contract) override;
  QCoro::Task<WriteOutcome> toggleContractPricing(long long contractId) override;
  QCoro::Task<WriteOutcome> claimCatalogDrug(long long productId) override;
  QCoro::Task<WriteOutcome> addToPharmacyInventory(long long drugId) override;
  QCoro::Task<WriteOutcome> addCatalogProduct(QString type, Json product) override;
  QCoro::Task<WriteOutcome> fulfillPurchaseOrder(long long orderId) override;
  QCoro::Task<WriteOutcome> uploadRadiologyReport(RadiologyReportUpload report) override;
  QCoro::Task<WriteOutcome> uploadLabResult(LabResultUpload result) override;
  QCoro::Task<WriteOutcome> deployBranch(BranchDeployRequest branch) override;
  QCoro::Task<WriteOutcome> adjustPharmacyStock(long long itemId, long long quantity,
                                                long long safetyLevel) override;
  QCoro::Task<WriteOutcome> setPharmacyShelfPrice(long long itemId, double price) override;
  QCoro::Task<WriteOutcome> addBrandNewMedication(Json fields) override;
  QCoro::Task<WriteOutcome> dispensePrescription(long long prescriptionId) override;
  QCoro::Task<WriteOutcome> dispenseWithAuditToken(long long prescriptionId, QString token,
                                                   qint64 timestampMs) override;
  void markPrescriptionDispensedLocally(long long prescriptionId) override;
  QCoro::Task<Json> previewPharmacyExcel(QString filePath) override;
  QCoro::Task<Json> confirmPharmacyExcel(QString previewId) override;
  QCoro::Task<Json> togglePharmacyStock(long long itemId) override;
  QCoro::Task<Json> sendPrescriptionQuery(long long prescriptionId, QString text) override;

 private:
  // The cached read of a map ("data" must be a map) or of a list (an absent
  // "data" counts as an empty list; elements that are not maps are left out).
  QCoro::Task<Json> cachedMapRead(QString path, QString key);
  QCoro::Task<JsonRows> cachedListRead(QString path, QString key, bool logFallback = false);
  // POSTs `payload` (its "offline_id" replaced by a fresh one) through
  // sendOrQueue with the partner reply check.
  QCoro::Task<WriteOutcome> write(QString path, Json payload, int priority, FormFiles files = {},
                                  bool multipart = false, std::function<void()> rollback = {},
                                  RequestOptions options = {});
  // A dispense: marks the kept row, then writes; a refusal puts the row's
  // status back. Queued, the reply is the synthetic one.
  QCoro::Task<WriteOutcome> dispense(long long prescriptionId, Json payload, int priority,
                                     RequestOptions options, QString offlineText,
                                     QString unansweredText);
  bool offline() const;

  WriteChannel channel_;
  std::chrono::milliseconds spreadsheetTimeout_;
};

}  // namespace hc
