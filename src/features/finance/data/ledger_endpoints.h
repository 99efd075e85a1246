#pragma once
// The endpoints, cache boxes and outbox priorities of the ledger repository
// (finance_ledger_repository.h). Every box is opened with openCacheBox.

#include <QString>

namespace hc {

namespace ledger_paths {
inline const QString chartOfAccounts = QStringLiteral("finance/coa/");
inline const QString trialBalance = QStringLiteral("finance/trial-balance/");
// GET: the journal; POST: a voucher.
inline const QString journalEntries = QStringLiteral("finance/journal-entries/");
inline const QString profitAndLoss = QStringLiteral("finance/reports/profit-and-loss/");
inline const QString balanceSheet = QStringLiteral("finance/reports/balance-sheet/");
inline const QString departmentRevenue = QStringLiteral("finance/reports/department-revenue/");
// GET: the insurance claims ("status" narrows them); POST: an adjudication.
inline const QString tpaClaims = QStringLiteral("finance/tpa-claims/");
}  // namespace ledger_paths

namespace ledger_cache {
inline const QString accountsBox = QStringLiteral("coa_tree_cache");
inline const QString accounts = QStringLiteral("coa_list");
inline const QString journalBox = QStringLiteral("journal_entries_cache");
inline const QString journal = QStringLiteral("journal_entries_list");  // placeholders first
inline const QString waterfallBox = QStringLiteral("waterfall_allocations_cache");
inline const QString waterfall = QStringLiteral("waterfall_list");
// The trial balance and the three statements, each under its own key.
inline const QString reportsBox = QStringLiteral("finance_reports_cache");
inline const QString trialBalance = QStringLiteral("trial_balance");
inline const QString profitAndLoss = QStringLiteral("pnl_statement");
inline const QString balanceSheet = QStringLiteral("balance_sheet_statement");
inline const QString departments = QStringLiteral("dept_profitability");
// The claims as last received, appeals made since marked in place.
inline const QString tpaClaimsBox = QStringLiteral("tpa_claims_cache");
inline const QString tpaClaims = QStringLiteral("tpa_claims_list");
}  // namespace ledger_cache

namespace finance_priority {
inline constexpr int journalEntry = 100;
inline constexpr int settlement = 90;
inline constexpr int claimAppeal = 90;
}  // namespace finance_priority

}  // namespace hc
