/*
 * Sets up the opening period in local time and derives later states by copying, leaving the source
 * object as it was.
 */
#include "features/finance/state/financial_reports_state.h"

#include "features/finance/state/state_copy.h"

#include <QDate>
#include <QTime>

namespace hc {

FinancialReportsState FinancialReportsState::initial(const QDateTime& now) {
  // Converted first so that year and month are the local ones. At 14:20 on 17 March the period
  // starts on 1 March at 00:00, and both endDate and asOfDate are 17 March 14:20.
  const QDateTime local = now.toLocalTime();
  FinancialReportsState state;
  state.startDate = QDateTime(QDate(local.date().year(), local.date().month(), 1), QTime(0, 0));
  state.endDate = local;
  state.asOfDate = local;
  return state;
}

FinancialReportsState FinancialReportsState::copyWith(const Changes& c) const {
  using namespace finance_state;
  FinancialReportsState next = *this;
  replaceIfGiven(next.isLoading, c.isLoading);
  replaceIfGiven(next.startDate, c.startDate);
  replaceIfGiven(next.endDate, c.endDate);
  replaceIfGiven(next.asOfDate, c.asOfDate);
  if (c.profitLoss) next.profitLoss = c.profitLoss;
  if (c.balanceSheet) next.balanceSheet = c.balanceSheet;
  replaceIfGiven(next.departments, c.departments);
  replaceIfGiven(next.currency, c.currency);
  replaceOrClear(next.error, c.error, c.clearError);
  return next;
}

}  // namespace hc
