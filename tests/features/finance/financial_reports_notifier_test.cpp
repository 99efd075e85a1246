// The financial statements' notifier over the ledger repository: the dates
// it asks for, the cached copy it falls back to, what each setter reloads,
// and the failures it keeps.

#include "features/finance/state/financial_reports_notifier.h"
#include "ledger_fixture.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Checks how the reports notifier turns its dates into requests and what it shows when an answer
// is missing or unusable. The fixture makes the notifier at a set time, the test server supplies
// or spoils the replies, and the offline switch cuts the server off. Most tests first load good
// reports, which also fills the stored copies, and only then break something. Later expectations
// therefore rest on that first load and on clearing the request log at the right moment.
const ServerJson kSheet{{"as_of_date", "2026-01-10"},
                        {"current_assets", {{{"code", "1010"}, {"balance", "500.00"}}}},
                        {"total_assets", "500.00"},
                        {"is_in_equilibrium", true}};
// The period is December 2025 although the tests first ask for January 2026, so a date read from
// the statement can be told from a date asked for. The line lists are left out, and net_income is
// a number where total_revenue is text.
const ServerJson kProfitLoss{{"period", {{"start_date", "2025-12-01"}, {"end_date", "2025-12-31"}}},
                             {"total_revenue", "9000.00"},
                             {"net_income", 1200}};

class FinancialReportsNotifierTest : public test::LedgerFixture {
 protected:
  // Called by the tests that need it and not by the fixture, since the first test wants a notifier
  // that has never had an answer.
  void serveReports() {
    server.on("GET", "/api/finance/reports/balance-sheet/", Reply::success(kSheet));
    server.on("GET", "/api/finance/reports/profit-and-loss/", Reply::success(kProfitLoss));
    server.on("GET", "/api/finance/reports/department-revenue/",
              Reply::success({{{"department_id", 7}, {"gross_revenue", "100"}}}));
  }

  // The notifier takes its dates from the clock when it is made.
  test::FakeClock& clockAt(const QDateTime& now) {
    clock.setNow(now);
    return clock;
  }
  // The clock is set inside this initialiser because the dates are read during construction;
  // setting it in a test body would come too late.
  FinancialReportsNotifier notifier{ledger, &clockAt(QDateTime(QDate(2026, 1, 15), QTime(9, 30)))};
};

TEST_F(FinancialReportsNotifierTest, AFirstStartOfflineShowsEmptyStatementsForTheDatesAskedFor) {
  // The period opens at midnight on the first of the clock's month and ends at the clock's own
  // time.
  EXPECT_EQ(notifier.state().startDate, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
  EXPECT_EQ(notifier.state().endDate, QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
  offline = true;
  test::await(notifier.loadAll());

  const FinancialReportsState& s = notifier.state();
  // With no server and no stored copy, the answer is an empty statement that carries the dates
  // asked for. It counts as balanced and raises no error.
  EXPECT_EQ(s.balanceSheet, BalanceSheetStatement::empty(u"2026-01-15"_s));
  EXPECT_TRUE(s.balanceSheet->isInEquilibrium);
  EXPECT_EQ(s.profitLoss, ProfitLossStatement::empty(u"2026-01-01"_s, u"2026-01-15"_s));
  EXPECT_TRUE(s.departments.empty());
  EXPECT_FALSE(s.error);
  EXPECT_FALSE(s.isLoading);
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(FinancialReportsNotifierTest,
       ReportsAreAskedForTheirDatesAndTheLastGoodCopyAnswersFailures) {
  serveReports();
  test::await(notifier.loadAll());
  // Only the dates are sent: the end time of 09:30 does not appear in the query.
  EXPECT_EQ(server.received("GET", "/api/finance/reports/profit-and-loss/").at(0).query,
            "start_date=2026-01-01&end_date=2026-01-15");
  EXPECT_EQ(server.received("GET", "/api/finance/reports/balance-sheet/").at(0).query,
            "as_of_date=2026-01-15");
  EXPECT_EQ(server.received("GET", "/api/finance/reports/department-revenue/").at(0).query,
            "start_date=2026-01-01&end_date=2026-01-15");
  EXPECT_EQ(notifier.state().balanceSheet->totalAssets, Money::whole(500));
  EXPECT_EQ(notifier.state().departments.at(0).departmentId, 7);
  // The stored copy equals the server's data as it was sent, not a form rebuilt from the parsed
  // statement.
  EXPECT_EQ(cached(ledger_cache::reportsBox, ledger_cache::balanceSheet), kSheet);

  // A refusal, a statement whose lines are no list, and a list of the wrong
  // kind all leave the stored copies in place and answer them.
  server.on("GET", "/api/finance/reports/balance-sheet/", Reply::json(200, {{"status", "error"}}));
  // Were this statement accepted, the revenue would read 1; the 9000 expected below shows that the
  // stored one answered.
  server.on("GET", "/api/finance/reports/profit-and-loss/",
            Reply::success({{"revenue_streams", "none"}, {"total_revenue", "1.00"}}));
  server.on("GET", "/api/finance/reports/department-revenue/", Reply::success({{"rows", 1}}));
  test::await(notifier.loadAll());
  EXPECT_EQ(notifier.state().balanceSheet->totalAssets, Money::whole(500));
  EXPECT_EQ(notifier.state().profitLoss->totalRevenue, Money::whole(9000));
  EXPECT_EQ(notifier.state().departments.size(), 1u);
  EXPECT_EQ(cached(ledger_cache::reportsBox, ledger_cache::profitAndLoss), kProfitLoss);
  EXPECT_FALSE(notifier.state().error);
}

TEST_F(FinancialReportsNotifierTest, ChangingThePeriodReloadsItsTwoReportsOnly) {
  serveReports();
  test::await(notifier.loadAll());
  // Empties the log of the first load, so that what follows is down to the change of period alone.
  server.clearReceived();

  test::await(notifier.setReportPeriod(QDateTime(QDate(2025, 12, 1), QTime(0, 0)),
                                       QDateTime(QDate(2025, 12, 31), QTime(23, 59))));
  // The lists are compared whole, so this fixes the order of the two requests and rules out one
  // for the balance sheet.
  EXPECT_EQ(requestLog(), (QStringList{u"GET finance/reports/profit-and-loss/"_s,
                                       u"GET finance/reports/department-revenue/"_s}));
  EXPECT_EQ(server.received().at(0).query, "start_date=2025-12-01&end_date=2025-12-31");
  EXPECT_FALSE(notifier.state().isLoading);

  // Offline, another period shows the stored statement with its own dates;
  // the state keeps the period chosen.
  offline = true;
  // The December statement is the one shown for November, so the stored copy is not kept apart by
  // period.
  test::await(notifier.setReportPeriod(QDateTime(QDate(2025, 11, 1), QTime(0, 0)),
                                       QDateTime(QDate(2025, 11, 30), QTime(0, 0))));
  EXPECT_EQ(notifier.state().profitLoss->startDate, "2025-12-01");
  EXPECT_EQ(notifier.state().startDate.date(), QDate(2025, 11, 1));

  offline = false;
  server.clearReceived();
  test::await(notifier.setAsOfDate(QDateTime(QDate(2026, 1, 10), QTime(12, 0))));
  EXPECT_EQ(requestLog(), QStringList{u"GET finance/reports/balance-sheet/"_s});
  EXPECT_EQ(server.received().at(0).query, "as_of_date=2026-01-10");

  server.clearReceived();
  // Nothing is awaited, as the currency changes in the state at once and no report is asked for.
  notifier.setDisplayCurrency(u"USD"_s);
  EXPECT_EQ(notifier.state().currency, "USD");
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(FinancialReportsNotifierTest, AStoredCopyThatCannotBeReadIsKeptAsAnError) {
  serveReports();
  test::await(notifier.loadAll());
  // Spoils the copy only after a good load, then goes offline so that this copy is the one read.
  putCached(ledger_cache::reportsBox, ledger_cache::balanceSheet, Json("broken"));
  offline = true;

  test::await(notifier.setAsOfDate(QDateTime(QDate(2026, 1, 12), QTime(8, 0))));
  // Unlike a missing copy, which gives an empty statement without an error, an unreadable one sets
  // the error and leaves the shown sheet alone.
  EXPECT_TRUE(notifier.state().error);
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_EQ(notifier.state().balanceSheet->totalAssets, Money::whole(500));  // the previous value
  EXPECT_TRUE(log.contains(LogLevel::error, "Failed to compute Balance Sheet"));
}

}  // namespace
}  // namespace hc
