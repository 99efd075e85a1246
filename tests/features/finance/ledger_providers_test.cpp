// The ledger's three holders: each builds its notifier from the locator's
// ledger repository, starts its first load at once, and keeps it for the run.

#include "core/service_locator.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "features/finance/state/financial_reports_notifier.h"
#include "features/finance/state/waterfall_notifier.h"
#include "ledger_fixture.h"

namespace hc {
namespace {

using test::Reply;

// Checks the three ledger holders end to end, with the service locator handing them the fixture's
// own repository. The factory must be registered before the first get() on a holder, and the
// destructor empties the locator because the factory captures this fixture.
class LedgerProvidersTest : public test::LedgerFixture {
 protected:
  LedgerProvidersTest() {
    serviceLocator().registerLazySingleton<FinanceLedgerRepository>([this] { return ledger; });
  }
  ~LedgerProvidersTest() override { serviceLocator().clear(); }
};

TEST_F(LedgerProvidersTest, NotifiersComeFromTheLocatorLoadAtOnceAndStay) {
  server.on("GET", "/api/finance/coa/", Reply::success({{{"id", 1}, {"code", "1010"}}}));
  server.on("GET", "/api/finance/surgery-cases/",
            Reply::success({{{"id", 4}, {"allocated_amount", "250.00"}}}));

  ChartOfAccountsNotifier& accounts = chartOfAccountsProvider().get();
  WaterfallNotifier& waterfall = waterfallProvider().get();
  FinancialReportsNotifier& reports = financialReportsProvider().get();
  // These flags are read before waitUntil gives the replies a chance to arrive, so they show that
  // the first get() already began the load.
  EXPECT_TRUE(accounts.state().isLoading);
  EXPECT_TRUE(waterfall.state().isLoading);
  EXPECT_TRUE(reports.state().isLoading);
  ASSERT_TRUE(test::waitUntil([&] {
    return !accounts.state().isLoading && !waterfall.state().isLoading &&
           !reports.state().isLoading;
  }));
  EXPECT_EQ(accounts.state().accounts.size(), 1u);
  // The total is the one row's "250.00"; that row carries no settled flag.
  EXPECT_EQ(waterfall.state().pendingTotal, Money::whole(250));
  EXPECT_TRUE(reports.state().balanceSheet);

  // Comparing addresses rather than values shows that a second get() returns the same object.
  EXPECT_EQ(&chartOfAccountsProvider().get(), &accounts);
  EXPECT_EQ(&waterfallProvider().get(), &waterfall);
  EXPECT_EQ(&financialReportsProvider().get(), &reports);
}

}  // namespace
}  // namespace hc
