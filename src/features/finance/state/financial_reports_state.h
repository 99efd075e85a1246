#pragma once
// The financial statements as the CFO hub, the balance sheet and the profit
// and loss screens show them: the period and the day asked for, the last
// statements read, and the display currency.
//
// Immutable: FinancialReportsNotifier replaces it through copyWith. A change
// given as none keeps the old value; the error is emptied only through
// clearError, which wins over an error given in the same call. The
// statements start as none and, once read, are only ever replaced.

#include "features/finance/data/financial_statements.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct FinancialReportsState {
  bool isLoading = false;
  QDateTime startDate;  // the period of the profit and loss and the departments
  QDateTime endDate;
  QDateTime asOfDate;  // the day of the balance sheet
  std::optional<ProfitLossStatement> profitLoss;
  std::optional<BalanceSheetStatement> balanceSheet;
  std::vector<DepartmentRevenueRow> departments;
  // The display currency ("YER", "USD" or "SAR"); no request carries it.
  QString currency = QStringLiteral("YER");
  std::optional<QString> error;

  // The state at `now`: the period from the first of the month at 00:00
  // local time to now, the balance sheet as of now, nothing read yet.
  static FinancialReportsState initial(const QDateTime& now);

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<QDateTime> startDate{};
    std::optional<QDateTime> endDate{};
    std::optional<QDateTime> asOfDate{};
    std::optional<ProfitLossStatement> profitLoss{};
    std::optional<BalanceSheetStatement> balanceSheet{};
    std::optional<std::vector<DepartmentRevenueRow>> departments{};
    std::optional<QString> currency{};
    std::optional<QString> error{};
    bool clearError = false;
  };
  FinancialReportsState copyWith(const Changes& changes) const;

  bool operator==(const FinancialReportsState&) const = default;
};

}  // namespace hc
