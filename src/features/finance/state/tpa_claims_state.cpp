/*
 * Derives new values from the claims data without changing what it is given: a changed copy of the
 * state, the totals of a list, and the claims a filter lets through. copyWith sums nothing, so a
 * caller that replaces the claims passes new totals along or the old ones stay.
 */
#include "features/finance/state/tpa_claims_state.h"

#include "features/finance/state/state_copy.h"

namespace hc {

using namespace Qt::StringLiterals;

const std::vector<QString>& tpaClaimFilterKeys() {
  static const std::vector<QString> keys{tpa_filters::all, u"submitted"_s, u"in_review"_s,
                                         u"approved"_s,    u"denied"_s,    u"appealed"_s};
  return keys;
}

TpaClaimsState TpaClaimsState::copyWith(const Changes& c) const {
  using namespace finance_state;
  TpaClaimsState next = *this;
  replaceIfGiven(next.isLoading, c.isLoading);
  replaceIfGiven(next.isSubmitting, c.isSubmitting);
  replaceIfGiven(next.claims, c.claims);
  replaceIfGiven(next.statusFilter, c.statusFilter);
  replaceIfGiven(next.totalBilled, c.totalBilled);
  replaceIfGiven(next.totalApproved, c.totalApproved);
  replaceIfGiven(next.totalDenied, c.totalDenied);
  replaceOrClear(next.error, c.error, c.clearError);
  replaceOrClear(next.success, c.success, c.clearSuccess);
  return next;
}

// A denied claim counts in `billed` as well as in `denied`. Two claims, one approved with 100
// billed and 80 approved, one denied with 50 billed and 0 approved, give 150, 80 and 50.
TpaClaimTotals tpaClaimTotals(const std::vector<TpaClaim>& claims) {
  TpaClaimTotals totals;
  for (const TpaClaim& claim : claims) {
    totals.billed += claim.totalBilledAmount;
    totals.approved += claim.approvedAmount;
    if (claim.status == ClaimStatus::denied) totals.denied += claim.totalBilledAmount;
  }
  return totals;
}

std::vector<TpaClaim> tpaVisibleClaims(const TpaClaimsState& state) {
  if (state.statusFilter.compare(tpa_filters::all, Qt::CaseInsensitive) == 0) return state.claims;
  std::vector<TpaClaim> shown;
  for (const TpaClaim& claim : state.claims) {
    // A filter key that matches no status code gives an empty list, not the full one.
    if (serverCode(claim.status).compare(state.statusFilter, Qt::CaseInsensitive) == 0) {
      shown.push_back(claim);
    }
  }
  return shown;
}

}  // namespace hc
