// The development server's finance demo, read and written by the real
// repositories: what `./run.sh` shows a cashier.

#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/finance_notifier.h"
#include "finance_demo_fixture.h"

namespace hc {
namespace {

using FinanceDemoServerTest = test::FinanceDemoFixture;

TEST_F(FinanceDemoServerTest, ACashierSeesTheWorkspaceAndItsWritesLand) {
  FinanceNotifier finances{finance};
  CashierShiftsNotifier shifts{ledger, finance};
  test::await(finances.loadAll());
  test::await(shifts.loadActiveShift());
  EXPECT_EQ(shiftIdOf(*finances.state().activeShift), 101);
  EXPECT_EQ(shifts.state().expectedCash, Money::whole(17500));
  EXPECT_GE(finances.state().expenses.size(), 4u);
  EXPECT_GE(finances.state().surgeryCases.size(), 3u);
  EXPECT_FALSE(finances.state().error);

  // A refusal of the server is shown, not queued; a good expense lands first.
  EXPECT_FALSE(
      test::await(finances.logExpense(QStringLiteral("YER"), QStringLiteral("Ink"), {}, Money())));
  EXPECT_TRUE(test::await(
      finances.logExpense(QStringLiteral("YER"), QStringLiteral("Ink"), {}, Money::whole(800))));
  const qint64 logged = finances.state().expenses[0].id;
  EXPECT_TRUE(test::await(finances.processExpense(logged, QStringLiteral("reject"))));
  EXPECT_EQ(finances.state().expenses[0].status, "rejected");
  EXPECT_TRUE(outbox->writes.empty());

  EXPECT_TRUE(test::await(shifts.reconcileAndClose(101, {}, Money::whole(17500))));
  EXPECT_EQ((*shifts.state().lastReconciliation)["journal_entry_number"], "JV-RECON-101");
  test::await(shifts.loadActiveShift());
  EXPECT_FALSE(shifts.state().activeShift);

  // A shift opened offline reaches the server through the outbox push.
  offline = true;
  ASSERT_TRUE(test::await(finances.openShift(Money::whole(2000))));
  offline = false;
  const Json mutation{{"mutation_id", "m-open"},
                      {"entity_name", "general"},
                      {"operation", "INSERT"},
                      {"payload", outbox->writes.at(0).payload},
                      {"endpoint", toStd(outbox->writes.at(0).endpoint)},
                      {"method", toStd(outbox->writes.at(0).method)}};
  test::await(client->post(QStringLiteral("sync/push/"), Json{{"mutations", {mutation}}}));
  test::await(shifts.loadActiveShift());
  EXPECT_EQ(shifts.state().startingCash, Money::whole(2000));
  EXPECT_FALSE(isPendingSync(*shifts.state().activeShift));
}

}  // namespace
}  // namespace hc
