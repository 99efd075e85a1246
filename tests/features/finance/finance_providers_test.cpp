// The two holders: each builds its notifier from the locator's repositories
// and starts its first load; the workspace's goes with its last watcher, the
// cashier shift's stays for the run.

#include "core/service_locator.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/finance_notifier.h"
#include "finance_fixture.h"

namespace hc {
namespace {

using test::Reply;

class FinanceProvidersTest : public test::FinanceFixture {
 protected:
  FinanceProvidersTest() {
    serviceLocator().registerLazySingleton<FinanceRepository>([this] { return finance; });
    serviceLocator().registerLazySingleton<FinanceLedgerRepository>([this] { return ledger; });
  }
  ~FinanceProvidersTest() override { serviceLocator().clear(); }
};

TEST_F(FinanceProvidersTest, NotifiersComeFromTheLocatorAndLoadAtOnce) {
  server.on("GET", "/api/hospital/cashier/shifts/",
            Reply::success({{"id", 5}, {"starting_cash", 700}}));
  server.on("GET", "/api/finance/expenses/", Reply::success({{{"id", 1}}}));

  auto watcher = std::make_unique<QObject>();
  FinanceNotifier& finances = financeProvider().watch(watcher.get());
  EXPECT_TRUE(finances.state().isLoading);
  ASSERT_TRUE(test::waitUntil([&] { return !finances.state().isLoading; }));
  EXPECT_EQ(shiftIdOf(*finances.state().activeShift), 5);
  EXPECT_EQ(finances.state().expenses.size(), 1u);

  watcher.reset();
  EXPECT_TRUE(test::waitUntil([] { return financeProvider().peek() == nullptr; }));

  CashierShiftsNotifier& shifts = cashierShiftsProvider().get();
  ASSERT_TRUE(test::waitUntil([&] { return !shifts.state().isLoading; }));
  EXPECT_EQ(shifts.state().expectedCash, Money::whole(700));
  EXPECT_EQ(&cashierShiftsProvider().get(), &shifts);
}

}  // namespace
}  // namespace hc
