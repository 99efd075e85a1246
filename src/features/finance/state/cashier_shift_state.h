#pragma once
// The drawer balancing figures of the cashier's shift: what the drawer
// should hold (the starting float plus the collections), what was counted,
// the difference, and the last reconciliation.
//
// Amounts are YER, as Money, so that "balanced" (|variance| under 0.01) is
// exact. Immutable, replaced through copyWith: a change given as none keeps
// the old value; activeShift, error and success are emptied only through
// their clear flags, which win over a value given in the same call.

#include "core/json.h"
#include "core/money.h"

#include <QString>

#include <optional>

namespace hc {

struct CashierShiftState {
  bool isLoading = false;     // the active shift is being read
  bool isSubmitting = false;  // a reconciliation runs
  std::optional<Json> activeShift;
  Money startingCash;
  Money totalCollected;
  Money expectedCash;  // startingCash + totalCollected
  Money countedCash;
  Money variance;  // countedCash - expectedCash
  bool isBalanced = true;
  std::optional<Json> lastReconciliation;  // the answer of the last successful reconciliation
  std::optional<QString> error;            // Arabic, as the shared error mapper gives it
  std::optional<QString> success;

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSubmitting{};
    std::optional<Json> activeShift{};
    std::optional<Money> startingCash{};
    std::optional<Money> totalCollected{};
    std::optional<Money> expectedCash{};
    std::optional<Money> countedCash{};
    std::optional<Money> variance{};
    std::optional<bool> isBalanced{};
    std::optional<Json> lastReconciliation{};
    std::optional<QString> error{};
    std::optional<QString> success{};
    bool clearActiveShift = false;
    bool clearError = false;
    bool clearSuccess = false;
  };
  CashierShiftState copyWith(const Changes& changes) const;

  bool operator==(const CashierShiftState&) const = default;
};

}  // namespace hc
