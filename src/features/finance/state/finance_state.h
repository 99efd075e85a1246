#pragma once
// The state of the finance workspace (the drawer shift ledger, the expense
// ledger and the surgeon's case list): the cashier's open shift, the
// expenses and the surgery cases, with the last error and success texts.
//
// Immutable: FinanceNotifier replaces it through copyWith. A change given as
// none keeps the old value; activeShift, error and success are emptied only
// through their clear flags, and a clear flag wins over a value given in the
// same call.

#include "core/json.h"
#include "features/finance/data/finance_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct FinanceState {
  bool isLoading = false;               // the full load (loadAll) runs
  std::vector<ExpenseRecord> expenses;  // the server's order, expenses logged here first
  std::vector<SurgeryCase> surgeryCases;
  std::optional<Json> activeShift;  // the open shift as the server (or this client) wrote it
  std::optional<QString> error;     // Arabic, as the shared error mapper gives it
  std::optional<QString> success;

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<std::vector<ExpenseRecord>> expenses{};
    std::optional<std::vector<SurgeryCase>> surgeryCases{};
    std::optional<Json> activeShift{};
    std::optional<QString> error{};
    std::optional<QString> success{};
    bool clearActiveShift = false;
    bool clearError = false;
    bool clearSuccess = false;
  };
  FinanceState copyWith(const Changes& changes) const;

  bool operator==(const FinanceState&) const = default;
};

}  // namespace hc
