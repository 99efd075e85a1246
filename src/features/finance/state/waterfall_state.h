#pragma once
// The surgical revenue splits with their running totals, pending and
// settled, and the last error and success texts.
//
// Immutable: WaterfallNotifier replaces it through copyWith. A change given
// as none keeps the old value; error and success are emptied only through
// their clear flags, which win over a value given in the same call.

#include "core/money.h"
#include "features/finance/data/waterfall_split.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct WaterfallState {
  bool isLoading = false;              // the splits are loading
  bool isSubmitting = false;           // a settlement runs
  std::vector<WaterfallSplit> splits;  // in the server's order
  Money pendingTotal;                  // allocated amounts of the splits not settled
  Money settledTotal;                  // allocated amounts of the settled splits
  std::optional<QString> error;
  std::optional<QString> success;

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSubmitting{};
    std::optional<std::vector<WaterfallSplit>> splits{};
    std::optional<Money> pendingTotal{};
    std::optional<Money> settledTotal{};
    std::optional<QString> error{};
    std::optional<QString> success{};
    bool clearError = false;
    bool clearSuccess = false;
  };
  WaterfallState copyWith(const Changes& changes) const;

  bool operator==(const WaterfallState&) const = default;
};

}  // namespace hc
