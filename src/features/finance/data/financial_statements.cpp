/*
 * Converts department revenue rows, balance sheets and profit and loss statements between JSON and
 * typed records. Each statement reads its sections through one shared template that calls the line
 * type's fromJson, and writes them back through a matching one that calls toJson. Totals, margins
 * and variance are taken from the input as they stand and are not recomputed from the lines. A
 * wrong shape throws, while an unreadable amount becomes 0. Reading and writing use the same keys,
 * so a key changed on one side must change on the other.
 */
#include "features/finance/data/financial_statements.h"

#include "features/finance/data/finance_reading.h"

namespace hc {

using namespace finance_json;

namespace {

// Works for any type with a static fromJson that takes a row. Lines keep their input order, and a
// missing section gives an empty vector. Nothing is caught here: one element that is not a map
// fails the whole statement, because leaving a line out would make the section disagree with its
// total.
template <typename Line>
std::vector<Line> statementLines(const Json& data, std::string_view key) {
  std::vector<Line> lines;
  for (const Json& row : listOfMaps(data, key)) lines.push_back(Line::fromJson(row));
  return lines;
}

// The counterpart of statementLines: no lines give an empty array, not null, so the key is still
// written.
template <typename Line>
Json statementLinesJson(const std::vector<Line>& lines) {
  Json list = Json::array();
  for (const Line& line : lines) list.push_back(line.toJson());
  return list;
}

QString lineName(const QString& nameAr, const QString& nameEn, bool arabic) {
  // The condition groups as (arabic and a non-empty Arabic name). With `arabic` true and an empty
  // nameAr the English name is used; an empty English name is returned as it is.
  return arabic && !nameAr.isEmpty() ? nameAr : nameEn;
}

// The date under `key` of "period", else of the statement itself.
QString periodDate(const Json& data, const Json& period, std::string_view key) {
  // Decided for each date on its own: with "start_date" in the period and "end_date" only at the
  // top level, each is taken from where it stands. An empty text in the period is not null, so it
  // wins over the top-level date.
  return member(period, key).is_null() ? textOr(data, key) : textOr(period, key);
}

}  // namespace

DepartmentRevenueRow DepartmentRevenueRow::fromJson(const Json& row) {
  requireMap(row, "A department row");
  DepartmentRevenueRow r;
  // An id that is missing or does not read as a whole number becomes 0, so 0 can mean "unknown"
  // here.
  r.departmentId = integerOr(row, "department_id");
  r.departmentName = textOr(row, "department_name");
  r.departmentCode = textOr(row, "department_code");
  r.grossRevenue = amountOr0(member(row, "gross_revenue"));
  r.directExpenses = amountOr0(member(row, "direct_expenses"));
  r.contributionMargin = amountOr0(member(row, "contribution_margin"));
  // A percentage, held as Money like the amounts. It follows the same rules: 12.5 is read as 12.5
  // and written back as "12.50".
  r.contributionMarginPercent = amountOr0(member(row, "contribution_margin_percent"));
  r.activeDoctorsCount = integerOr(row, "active_doctors_count");
  return r;
}

// Ids and counts go out as JSON numbers, amounts and the percentage as texts. fromJson accepts
// both forms, so its own output can be read again.
Json DepartmentRevenueRow::toJson() const {
  return Json{{"department_id", departmentId},
              {"department_name", toStd(departmentName)},
              {"department_code", toStd(departmentCode)},
              {"gross_revenue", fixedAmount(grossRevenue)},
              {"direct_expenses", fixedAmount(directExpenses)},
              {"contribution_margin", fixedAmount(contributionMargin)},
              {"contribution_margin_percent", fixedAmount(contributionMarginPercent)},
              {"active_doctors_count", activeDoctorsCount}};
}

QString BalanceSheetLine::displayName(bool arabic) const {
  return lineName(nameAr, nameEn, arabic);
}

BalanceSheetLine BalanceSheetLine::fromJson(const Json& row) {
  requireMap(row, "A balance sheet line");
  // The values are matched by position, not by name: code, Arabic name, English name, balance.
  // Swapping the two names would still compile and show the wrong language.
  return {textOr(row, "code"), textOr(row, "name_ar"), textOr(row, "name_en"),
          amountOr0(member(row, "balance"))};
}

Json BalanceSheetLine::toJson() const {
  return Json{{"code", toStd(code)},
              {"name_ar", toStd(nameAr)},
              {"name_en", toStd(nameEn)},
              {"balance", fixedAmount(balance)}};
}

QString ProfitLossLine::displayName(bool arabic) const {
  return lineName(nameAr, nameEn, arabic);
}

ProfitLossLine ProfitLossLine::fromJson(const Json& row) {
  requireMap(row, "A profit and loss line");
  // Same positional order as the balance sheet line, but the amount comes from "amount", not
  // "balance".
  return {textOr(row, "code"), textOr(row, "name_ar"), textOr(row, "name_en"),
          amountOr0(member(row, "amount"))};
}

Json ProfitLossLine::toJson() const {
  return Json{{"code", toStd(code)},
              {"name_ar", toStd(nameAr)},
              {"name_en", toStd(nameEn)},
              {"amount", fixedAmount(amount)}};
}

BalanceSheetStatement BalanceSheetStatement::empty(const QString& asOfDate) {
  BalanceSheetStatement s;
  s.asOfDate = asOfDate;
  // Set explicitly because a sheet with nothing on it balances; fromJson, in contrast, needs the
  // input to say so.
  s.isInEquilibrium = true;
  return s;
}

BalanceSheetStatement BalanceSheetStatement::fromJson(const Json& data) {
  requireMap(data, "A balance sheet");
  BalanceSheetStatement s;
  s.asOfDate = textOr(data, "as_of_date");
  s.currentAssets = statementLines<BalanceSheetLine>(data, "current_assets");
  s.nonCurrentAssets = statementLines<BalanceSheetLine>(data, "non_current_assets");
  s.totalAssets = amountOr0(member(data, "total_assets"));
  s.currentLiabilities = statementLines<BalanceSheetLine>(data, "current_liabilities");
  s.totalLiabilities = amountOr0(member(data, "total_liabilities"));
  s.equity = statementLines<BalanceSheetLine>(data, "equity");
  s.totalEquity = amountOr0(member(data, "total_equity"));
  s.totalLiabilitiesAndEquity = amountOr0(member(data, "total_liabilities_and_equity"));
  // Taken from the flag alone, without looking at the variance or the totals. A missing flag, or
  // the text "true", reads as not in equilibrium, so a sheet is shown as balanced only on a clear
  // statement.
  s.isInEquilibrium = onlyTrue(member(data, "is_in_equilibrium"));
  s.variance = amountOr0(member(data, "variance"));
  return s;
}

Json BalanceSheetStatement::toJson() const {
  return Json{{"as_of_date", toStd(asOfDate)},
              {"current_assets", statementLinesJson(currentAssets)},
              {"non_current_assets", statementLinesJson(nonCurrentAssets)},
              {"total_assets", fixedAmount(totalAssets)},
              {"current_liabilities", statementLinesJson(currentLiabilities)},
              {"total_liabilities", fixedAmount(totalLiabilities)},
              {"equity", statementLinesJson(equity)},
              {"total_equity", fixedAmount(totalEquity)},
              {"total_liabilities_and_equity", fixedAmount(totalLiabilitiesAndEquity)},
              {"is_in_equilibrium", isInEquilibrium},
              {"variance", fixedAmount(variance)}};
}

ProfitLossStatement ProfitLossStatement::empty(const QString& startDate, const QString& endDate) {
  ProfitLossStatement s;
  s.startDate = startDate;
  s.endDate = endDate;
  return s;
}

ProfitLossStatement ProfitLossStatement::fromJson(const Json& data) {
  requireMap(data, "A profit and loss statement");
  // A reference into `data`, valid while `data` lives; both dates below are looked up through it
  // before falling back to the top level.
  const Json& period = member(data, "period");
  ProfitLossStatement s;
  s.startDate = periodDate(data, period, "start_date");
  s.endDate = periodDate(data, period, "end_date");
  s.revenueStreams = statementLines<ProfitLossLine>(data, "revenue_streams");
  s.totalRevenue = amountOr0(member(data, "total_revenue"));
  s.costOfMedicalServices = statementLines<ProfitLossLine>(data, "cost_of_medical_services");
  s.totalCogs = amountOr0(member(data, "total_cogs"));
  s.grossProfit = amountOr0(member(data, "gross_profit"));
  s.operatingExpenses = statementLines<ProfitLossLine>(data, "operating_expenses");
  s.totalOperatingExpenses = amountOr0(member(data, "total_operating_expenses"));
  s.netIncome = amountOr0(member(data, "net_income"));
  // Read as given and not derived from net income and revenue, so no division by a zero revenue
  // can arise here.
  s.netProfitMarginPercent = amountOr0(member(data, "net_profit_margin_percent"));
  return s;
}

Json ProfitLossStatement::toJson() const {
  // Dates are written inside "period" even when they were read from the top level. periodDate
  // looks there first, so a statement read back from this output gets the same dates.
  return Json{{"period", Json{{"start_date", toStd(startDate)}, {"end_date", toStd(endDate)}}},
              {"revenue_streams", statementLinesJson(revenueStreams)},
              {"total_revenue", fixedAmount(totalRevenue)},
              {"cost_of_medical_services", statementLinesJson(costOfMedicalServices)},
              {"total_cogs", fixedAmount(totalCogs)},
              {"gross_profit", fixedAmount(grossProfit)},
              {"operating_expenses", statementLinesJson(operatingExpenses)},
              {"total_operating_expenses", fixedAmount(totalOperatingExpenses)},
              {"net_income", fixedAmount(netIncome)},
              {"net_profit_margin_percent", fixedAmount(netProfitMarginPercent)}};
}

ReadRows<DepartmentRevenueRow> readDepartmentRows(const Json& list, const QString& listName) {
  // Unlike statement lines, which fail together, department rows go through the list reader with
  // `listName`. For a single row, fromJson itself objects only to a value that is not a map.
  return readListRows<DepartmentRevenueRow>(list, listName, &DepartmentRevenueRow::fromJson);
}

}  // namespace hc
