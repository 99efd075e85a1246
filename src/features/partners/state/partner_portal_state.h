#pragma once
// The one state of the partner workspace, shared by the screens of every
// partner role (pharmacy, laboratory, radiology, supplier, aggregator).

#include "core/json.h"
#include "features/partners/data/partner_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct PartnerPortalState {
  bool isLoading = false;  // a dashboard or contracts load runs
  std::vector<PharmacyPrescription> pharmacyQueue;
  std::vector<PharmacyShelfItem> pharmacyShelf;
  JsonRows partnerOrders;     // laboratory or radiology requests, as sent
  JsonRows claimableCatalog;  // products a supplier may claim
  JsonRows recentBookings;    // the aggregator's "recent_bookings"
  std::vector<B2bContract> contracts;
  std::vector<PurchaseOrder> pendingPurchaseOrders;
  // The whole supplier dashboard reply (its figures, "my_drugs_count" ...).
  Json supplierDashboard = Json::object();
  double commissionEarned = 0.0;
  long long totalReferrals = 0;
  long long successfulVisits = 0;
  long long conversionRate = 0;
  std::optional<QString> errorMessage;    // the last failure, shown once
  std::optional<QString> successMessage;  // the last success, shown once
  bool hasBranchNetwork = false;          // the branch list was loaded
  JsonRows branches;
  // "username" and "password" of the branch account the server just made.
  std::optional<Json> deployedCredentials;
  // The pharmacy's spreadsheet import.
  bool isImporting = false;
  std::optional<QString> importPreviewId;
  JsonRows importPreviewRows;
  // The prescriptions whose dispense runs, in the order they started.
  std::vector<long long> dispensingIds;

  // An absent value keeps the field; a clear flag wins over a value given in
  // the same call. clearImportPreview drops the preview id and empties its rows.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<std::vector<PharmacyPrescription>> pharmacyQueue{};
    std::optional<std::vector<PharmacyShelfItem>> pharmacyShelf{};
    std::optional<JsonRows> partnerOrders{};
    std::optional<JsonRows> claimableCatalog{};
    std::optional<JsonRows> recentBookings{};
    std::optional<std::vector<B2bContract>> contracts{};
    std::optional<std::vector<PurchaseOrder>> pendingPurchaseOrders{};
    std::optional<Json> supplierDashboard{};
    std::optional<double> commissionEarned{};
    std::optional<long long> totalReferrals{};
    std::optional<long long> successfulVisits{};
    std::optional<long long> conversionRate{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    std::optional<bool> hasBranchNetwork{};
    std::optional<JsonRows> branches{};
    std::optional<Json> deployedCredentials{};
    std::optional<bool> isImporting{};
    std::optional<QString> importPreviewId{};
    std::optional<JsonRows> importPreviewRows{};
    std::optional<std::vector<long long>> dispensingIds{};
    bool clearError = false;
    bool clearSuccess = false;
    bool clearCredentials = false;
    bool clearImportPreview = false;
  };
  PartnerPortalState copyWith(Changes changes) const;

  bool operator==(const PartnerPortalState&) const = default;
};

}  // namespace hc
