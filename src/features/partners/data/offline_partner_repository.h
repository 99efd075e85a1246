#pragma once
// The application's PartnerRepository: the server through the shared client,
// the outbox for writes the server did not take, and the kept copies in the
// encrypted cache box "b2b_partners_offline_cache" of the signed-in tenant.
//
// A read pins the tenant it asked for: a reply that arrives after the user
// changed is kept in the box of the tenant it belongs to.

#include "features/partners/data/partner_repository.h"

namespace hc {

class OfflinePartnerRepository final : public PartnerRepository {
 public:
  // The server client, the outbox and the connectivity check of every call;
  // the channel's uuids give each write its "offline_id".
  explicit OfflinePartnerRepository(WriteChannel channel);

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

 private:
  // The cached read of a map ("data" must be a map) or of a list (an absent
  // "data" counts as an empty list; elements that are not maps are left out).
  QCoro::Task<Json> cachedMapRead(QString path, QString key);
  QCoro::Task<JsonRows> cachedListRead(QString path, QString key, bool logFallback = false);
  // POSTs `payload` (its "offline_id" replaced by a fresh one) through
  // sendOrQueue with the partner reply check.
  QCoro::Task<WriteOutcome> write(QString path, Json payload, int priority, FormFiles files = {},
                                  bool multipart = false);
  bool offline() const;

  WriteChannel channel_;
};

}  // namespace hc
