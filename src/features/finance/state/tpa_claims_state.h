#pragma once
// The finance department's insurance claims: the loaded list, the chosen
// filter, the three totals over every loaded claim, and the last error and
// success texts.
//
// Immutable: TpaClaimsNotifier replaces it through copyWith. A change given
// as none keeps the old value; error and success are emptied only through
// their clear flags, which win over a value given in the same call.

#include "core/money.h"
#include "features/finance/data/tpa_claim.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

// The filter keys, in the order of the chips: "all", "submitted",
// "in_review", "approved", "denied", "appealed".
namespace tpa_filters {
inline const QString all = QStringLiteral("all");
}  // namespace tpa_filters
const std::vector<QString>& tpaClaimFilterKeys();

struct TpaClaimsState {
  bool isLoading = false;
  bool isSubmitting = false;  // an appeal runs
  std::vector<TpaClaim> claims;
  QString statusFilter = tpa_filters::all;
  Money totalBilled;    // billed amounts of every loaded claim
  Money totalApproved;  // approved amounts of every loaded claim
  Money totalDenied;    // billed amounts of the denied claims
  std::optional<QString> error;
  std::optional<QString> success;

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSubmitting{};
    std::optional<std::vector<TpaClaim>> claims{};
    std::optional<QString> statusFilter{};
    std::optional<Money> totalBilled{};
    std::optional<Money> totalApproved{};
    std::optional<Money> totalDenied{};
    std::optional<QString> error{};
    std::optional<QString> success{};
    bool clearError = false;
    bool clearSuccess = false;
  };
  TpaClaimsState copyWith(const Changes& changes) const;

  bool operator==(const TpaClaimsState&) const = default;
};

struct TpaClaimTotals {
  Money billed;
  Money approved;
  Money denied;
};
TpaClaimTotals tpaClaimTotals(const std::vector<TpaClaim>& claims);

// The claims the list shows: all under "all", else those whose status's
// server code, lower-cased, is the filter key lower-cased. Draft and partial
// claims have no key of their own and show only under "all".
std::vector<TpaClaim> tpaVisibleClaims(const TpaClaimsState& state);

}  // namespace hc
