/*
 * Derives the portal's next state from the present one and a set of optional changes. The present
 * state is copied, the given values are moved into the copy, and the clear flags are applied last.
 */
#include "features/partners/state/partner_portal_state.h"

#include <utility>

namespace hc {

namespace {

// Tests whether a value was given, not what it is, so a given false, 0 or empty list does replace
// the field.
template <typename T>
void portalTakeIfGiven(T& field, std::optional<T>& given) {
  if (given) field = std::move(*given);
}

}  // namespace

// `c` is taken by value, so moving out of it empties only this call's own copy.
PartnerPortalState PartnerPortalState::copyWith(Changes c) const {
  PartnerPortalState next = *this;
  portalTakeIfGiven(next.isLoading, c.isLoading);
  portalTakeIfGiven(next.pharmacyQueue, c.pharmacyQueue);
  portalTakeIfGiven(next.pharmacyShelf, c.pharmacyShelf);
  portalTakeIfGiven(next.partnerOrders, c.partnerOrders);
  portalTakeIfGiven(next.claimableCatalog, c.claimableCatalog);
  portalTakeIfGiven(next.recentBookings, c.recentBookings);
  portalTakeIfGiven(next.contracts, c.contracts);
  portalTakeIfGiven(next.pendingPurchaseOrders, c.pendingPurchaseOrders);
  portalTakeIfGiven(next.supplierDashboard, c.supplierDashboard);
  portalTakeIfGiven(next.commissionEarned, c.commissionEarned);
  portalTakeIfGiven(next.totalReferrals, c.totalReferrals);
  portalTakeIfGiven(next.successfulVisits, c.successfulVisits);
  portalTakeIfGiven(next.conversionRate, c.conversionRate);
  // Fields that are optional themselves are assigned whole: the helper expects a plain T beside an
  // optional T and would not compile here.
  if (c.errorMessage) next.errorMessage = std::move(c.errorMessage);
  if (c.successMessage) next.successMessage = std::move(c.successMessage);
  portalTakeIfGiven(next.hasBranchNetwork, c.hasBranchNetwork);
  portalTakeIfGiven(next.branches, c.branches);
  if (c.deployedCredentials) next.deployedCredentials = std::move(c.deployedCredentials);
  portalTakeIfGiven(next.isImporting, c.isImporting);
  if (c.importPreviewId) next.importPreviewId = std::move(c.importPreviewId);
  portalTakeIfGiven(next.importPreviewRows, c.importPreviewRows);
  portalTakeIfGiven(next.dispensingIds, c.dispensingIds);
  // The clears must stay below the assignments; placed above, a value given in the same call would
  // survive its flag.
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
