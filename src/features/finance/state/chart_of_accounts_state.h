#pragma once
// The general ledger as the finance screens show it: the chart of accounts,
// the trial balance with its totals, and the journal, with the last error
// and success texts.
//
// Immutable: ChartOfAccountsNotifier replaces it through copyWith. A change
// given as none keeps the old value; error and success are emptied only
// through their clear flags, which win over a value given in the same call.

#include "core/money.h"
#include "features/finance/data/ledger_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct ChartOfAccountsState {
  bool isLoading = false;     // a full reload (loadAll) runs
  bool isSubmitting = false;  // a voucher is being posted
  std::vector<LedgerAccount> accounts;
  std::vector<TrialBalanceRow> trialBalance;
  std::vector<JournalEntry> journalEntries;  // newest posted first
  bool isTrialBalanced = true;               // |totalDebits - totalCredits| < 0.01
  Money totalDebits;                         // the trial balance's debit column
  Money totalCredits;                        // and its credit column
  std::optional<QString> error;
  std::optional<QString> success;

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSubmitting{};
    std::optional<std::vector<LedgerAccount>> accounts{};
    std::optional<std::vector<TrialBalanceRow>> trialBalance{};
    std::optional<std::vector<JournalEntry>> journalEntries{};
    std::optional<bool> isTrialBalanced{};
    std::optional<Money> totalDebits{};
    std::optional<Money> totalCredits{};
    std::optional<QString> error{};
    std::optional<QString> success{};
    bool clearError = false;
    bool clearSuccess = false;
  };
  ChartOfAccountsState copyWith(const Changes& changes) const;

  bool operator==(const ChartOfAccountsState&) const = default;
};

}  // namespace hc
