#include "features/partners/state/partner_portal_state.h"

#include <utility>

namespace hc {

namespace {

template <typename T>
void takeIfGiven(T& field, std::optional<T>& given) {
  if (given) field = std::move(*given);
}

}  // namespace

PartnerPortalState PartnerPortalState::copyWith(Changes c) const {
  PartnerPortalState next = *this;
  takeIfGiven(next.isLoading, c.isLoading);
  takeIfGiven(next.pharmacyQueue, c.pharmacyQueue);
  takeIfGiven(next.pharmacyShelf, c.pharmacyShelf);
  takeIfGiven(next.partnerOrders, c.partnerOrders);
  takeIfGiven(next.claimableCatalog, c.claimableCatalog);
  takeIfGiven(next.recentBookings, c.recentBookings);
  takeIfGiven(next.contracts, c.contracts);
  takeIfGiven(next.pendingPurchaseOrders, c.pendingPurchaseOrders);
  takeIfGiven(next.supplierDashboard, c.supplierDashboard);
  takeIfGiven(next.commissionEarned, c.commissionEarned);
  takeIfGiven(next.totalReferrals, c.totalReferrals);
  takeIfGiven(next.successfulVisits, c.successfulVisits);
  takeIfGiven(next.conversionRate, c.conversionRate);
  if (c.errorMessage) next.errorMessage = std::move(c.errorMessage);
  if (c.successMessage) next.successMessage = std::move(c.successMessage);
  takeIfGiven(next.hasBranchNetwork, c.hasBranchNetwork);
  takeIfGiven(next.branches, c.branches);
  if (c.deployedCredentials) next.deployedCredentials = std::move(c.deployedCredentials);
  takeIfGiven(next.isImporting, c.isImporting);
  if (c.importPreviewId) next.importPreviewId = std::move(c.importPreviewId);
  takeIfGiven(next.importPreviewRows, c.importPreviewRows);
  if (c.clearError) next.errorMessage.reset();
  if (c.clearSuccess) next.successMessage.reset();
  if (c.clearCredentials) next.deployedCredentials.reset();
  if (c.clearImportPreview) {
    next.importPreviewId.reset();
    next.importPreviewRows.clear();
  }
  return next;
}

}  // namespace hc
