#pragma once
// The facility's financial statements as the server computes them: the
// profit and loss of a period, the balance sheet of a day and the
// profitability of each department. The client computes no figure of its
// own.
//
// Reading (finance_reading.h): texts are text forms ("" when missing),
// integers whole numbers from their text form (7.5 and "7.0" read 0),
// amounts numbers or numeric texts (0 when unreadable). A list field must be
// a list of maps, or missing or null (empty); anything else makes the record
// unreadable (FormatError), and so does a record that is not a map.
//
// Writing (toJson): the same keys, integers as numbers, texts as they are,
// amounts as texts with two decimals ("12.00"), booleans as booleans.

#include "core/json.h"
#include "core/money.h"
#include "features/finance/data/finance_cache_lists.h"

#include <QString>

#include <vector>

namespace hc {

// One department's profitability over a period.
struct DepartmentRevenueRow {
  qint64 departmentId = 0;
  QString departmentName;
  QString departmentCode;
  Money grossRevenue;
  Money directExpenses;
  Money contributionMargin;
  Money contributionMarginPercent;
  qint64 activeDoctorsCount = 0;

  static DepartmentRevenueRow fromJson(const Json& row);
  Json toJson() const;

  bool operator==(const DepartmentRevenueRow&) const = default;
};

// One account line of the balance sheet.
struct BalanceSheetLine {
  QString code;
  QString nameAr;
  QString nameEn;
  Money balance;

  // The Arabic name when Arabic is wanted and it is not empty, else the
  // English one.
  QString displayName(bool arabic) const;

  static BalanceSheetLine fromJson(const Json& row);
  Json toJson() const;

  bool operator==(const BalanceSheetLine&) const = default;
};

// One line of the income statement.
struct ProfitLossLine {
  QString code;
  QString nameAr;
  QString nameEn;
  Money amount;

  QString displayName(bool arabic) const;

  static ProfitLossLine fromJson(const Json& row);
  Json toJson() const;

  bool operator==(const ProfitLossLine&) const = default;
};

struct BalanceSheetStatement {
  QString asOfDate;
  std::vector<BalanceSheetLine> currentAssets;
  std::vector<BalanceSheetLine> nonCurrentAssets;
  Money totalAssets;
  // Every liability line (there is no non-current list).
  std::vector<BalanceSheetLine> currentLiabilities;
  Money totalLiabilities;
  std::vector<BalanceSheetLine> equity;
  Money totalEquity;
  Money totalLiabilitiesAndEquity;
  // True only when sent as the boolean true (the text "true" reads false).
  bool isInEquilibrium = false;
  Money variance;

  // The statement shown before any was stored: nothing on it, in
  // equilibrium, dated `asOfDate`.
  static BalanceSheetStatement empty(const QString& asOfDate);

  static BalanceSheetStatement fromJson(const Json& data);
  Json toJson() const;

  bool operator==(const BalanceSheetStatement&) const = default;
};

struct ProfitLossStatement {
  // From "period", else from the top level, key by key.
  QString startDate;
  QString endDate;
  std::vector<ProfitLossLine> revenueStreams;
  Money totalRevenue;
  std::vector<ProfitLossLine> costOfMedicalServices;
  Money totalCogs;
  Money grossProfit;
  std::vector<ProfitLossLine> operatingExpenses;
  Money totalOperatingExpenses;
  Money netIncome;
  Money netProfitMarginPercent;

  // Nothing on it, for the period.
  static ProfitLossStatement empty(const QString& startDate, const QString& endDate);

  static ProfitLossStatement fromJson(const Json& data);
  // The dates only inside "period".
  Json toJson() const;

  bool operator==(const ProfitLossStatement&) const = default;
};

// The department rows of a list; a value that is not a list throws
// FormatError, rows that are not maps are skipped.
ReadRows<DepartmentRevenueRow> readDepartmentRows(const Json& list, const QString& listName);

}  // namespace hc
