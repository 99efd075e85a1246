// Drawer balancing: the figures read from the held shift, the exact balance
// rule, and reconciliation online, offline and refused.

#include "features/finance/state/cashier_shifts_notifier.h"
#include "finance_fixture.h"

namespace hc {
namespace {

using test::Reply;

// Drives a CashierShiftsNotifier against scripted server replies and checks what its state says
// afterwards. A successful load fills both the state and the cache; the tests then count cash,
// load again without a usable reply, or reconcile. An offline reconciliation is followed from the
// state into the outbox and the cache, while a refused one has to leave the shift in place and the
// outbox empty. A reply is set before the call that needs it, and a later reply for the same path
// takes the place of the earlier one.
class CashierShiftsNotifierTest : public test::FinanceFixture {
 protected:
  CashierShiftsNotifier notifier{ledger, finance};

  void serveShift(const test::ServerJson& shift) {
    server.on("GET", "/api/hospital/cashier/shifts/", Reply::success(shift));
  }
};

TEST_F(CashierShiftsNotifierTest, ExpectedCashIsTheFloatPlusCollectionsAndBalanceIsExact) {
  // The float arrives as text and the collections as a number; both are read as money, so 5000.00
  // + 12500 gives 17500.
  serveShift({{"id", 7}, {"starting_cash", "5000.00"}, {"total_collected", 12500}});
  test::await(notifier.loadActiveShift());
  EXPECT_EQ(notifier.state().expectedCash, Money::whole(17500));
  // Nothing has been counted yet, and a freshly loaded shift then shows no variance and reads as
  // balanced.
  EXPECT_EQ(notifier.state().variance, Money());
  EXPECT_TRUE(notifier.state().isBalanced);

  // The variance is counted minus expected, and balanced means less than 0.01 away on either side:
  // 17499.995 - 17500 = -0.005 passes, 17499.98 - 17500 = -0.02 does not.
  const struct {
    const char* counted;
    const char* variance;
    bool balanced;
  } cases[] = {
      {"17500.004", "0.004", true},  {"17499.98", "-0.02", false},
      {"17500.01", "0.01", false},  // a cent is not under a cent
      {"17499.995", "-0.005", true}, {"0", "-17500", false},
  };
  for (const auto& c : cases) {
    notifier.setCountedCash(*Money::parse(c.counted));
    EXPECT_EQ(notifier.state().variance, *Money::parse(c.variance)) << c.counted;
    EXPECT_EQ(notifier.state().isBalanced, c.balanced) << c.counted;
  }
  EXPECT_EQ(notifier.state().expectedCash, Money::whole(17500));  // counting moves nothing else
}

TEST_F(CashierShiftsNotifierTest, AShiftWithoutCollectionsExpectsItsFloat) {
  // Without a total_collected key the collections read as zero, so the expected cash is 3000 + 0.
  serveShift({{"id", 8}, {"starting_cash", 3000}});
  test::await(notifier.loadActiveShift());
  EXPECT_EQ(notifier.state().totalCollected, Money());
  EXPECT_EQ(notifier.state().expectedCash, Money::whole(3000));
}

TEST_F(CashierShiftsNotifierTest, AFailingServerAnswersFromTheCacheOrWithNoShift) {
  // No shift is cached at this point, so the failed read ends with no shift and without an error
  // text.
  server.on("GET", "/api/hospital/cashier/shifts/", Reply::error(500, "down"));
  test::await(notifier.loadActiveShift());
  EXPECT_FALSE(notifier.state().activeShift);
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_FALSE(notifier.state().error);

  // This load succeeds and leaves shift 9 in the cache, which both later reads depend on.
  serveShift({{"id", 9}, {"starting_cash", "100.00"}, {"total_collected", "50.5"}});
  test::await(notifier.loadActiveShift());
  server.on("GET", "/api/hospital/cashier/shifts/", Reply::drop());
  test::await(notifier.loadActiveShift());
  ASSERT_TRUE(notifier.state().activeShift);
  EXPECT_EQ(shiftIdOf(*notifier.state().activeShift), 9);
  EXPECT_EQ(notifier.state().expectedCash, *Money::parse("150.5"));

  // A reply without a shift map reads as no shift from the server: the cache answers.
  server.on("GET", "/api/hospital/cashier/shifts/", Reply::success(nullptr));
  test::await(notifier.loadActiveShift());
  EXPECT_EQ(shiftIdOf(*notifier.state().activeShift), 9);
}

TEST_F(CashierShiftsNotifierTest, ReconcilingOfflineQueuesTheVoucherAndClosesTheShift) {
  serveShift({{"id", 7}, {"starting_cash", "5000.00"}, {"total_collected", 12500}});
  test::await(notifier.loadActiveShift());
  // Set after the load, because the shift has to be held before the connection goes.
  offline = true;

  const FinanceOutcome outcome = test::await(
      notifier.reconcileAndClose(7, QStringLiteral("short by 500"), Money::whole(17000)));
  EXPECT_TRUE(outcome.isQueued());
  const CashierShiftState& s = notifier.state();
  EXPECT_EQ(s.success, queuedText()) << "not balanced on the server yet";
  EXPECT_FALSE(s.activeShift);
  EXPECT_FALSE(s.isSubmitting);
  // The count stays readable after the shift is gone: 17000 - 17500 = -500.
  EXPECT_EQ(s.variance, Money::whole(-500));
  EXPECT_FALSE(s.isBalanced);
  ASSERT_TRUE(s.lastReconciliation);
  EXPECT_EQ((*s.lastReconciliation)["journal_entry_number"], "JV-RECON-QUEUED");
  EXPECT_EQ((*s.lastReconciliation)["is_balanced"], true);  // the server books the shortage
  EXPECT_EQ((*s.lastReconciliation)["shift_id"], 7);

  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, "finance/shifts/7/reconcile/");
  EXPECT_EQ(outbox->writes[0].method, "POST");
  EXPECT_EQ(outbox->writes[0].priority, 100);
  EXPECT_EQ(outbox->writes[0].payload, (Json{{"actual_cash_counted", 17000.0},
                                             {"notes", "short by 500"},
                                             {"offline_id", "offline-1"}}));
  // The closed shift does not come back from the cache at the next offline read.
  EXPECT_FALSE(cachedShift());
  // Still offline, so this read could find the shift nowhere but in the cache.
  test::await(notifier.loadActiveShift());
  EXPECT_FALSE(notifier.state().activeShift);
}

TEST_F(CashierShiftsNotifierTest, AFailedOnlineReconciliationKeepsTheShiftAndQueuesNothing) {
  serveShift({{"id", 7}, {"starting_cash", "5000.00"}});
  test::await(notifier.loadActiveShift());
  // The refusal comes in the body of a 200 reply, and the delay keeps the first call running while
  // the second is made.
  server.once("POST", "/api/finance/shifts/7/reconcile/",
              Reply::json(200, {{"status", "error"}, {"message", "Shift already reconciled"}})
                  .after(std::chrono::milliseconds(50)));

  auto first = notifier.reconcileAndClose(7, {}, Money::whole(5000));
  // The task runs up to its first wait as soon as it is called, so the flag is up before anything
  // is awaited.
  EXPECT_TRUE(notifier.state().isSubmitting);
  // A second press while the first runs sends nothing.
  const FinanceOutcome second = test::await(notifier.reconcileAndClose(7, {}, Money::whole(5000)));
  EXPECT_FALSE(second);
  const FinanceOutcome outcome = test::await(std::move(first));

  EXPECT_FALSE(outcome);
  EXPECT_EQ(outcome.message(false), "Shift already reconciled");
  EXPECT_EQ(notifier.state().error, "Shift already reconciled");
  EXPECT_FALSE(notifier.state().isSubmitting);
  EXPECT_TRUE(notifier.state().activeShift);
  EXPECT_FALSE(notifier.state().lastReconciliation);
  // One request for two presses: the second was stopped before it reached the server.
  EXPECT_EQ(requestsTo("POST", "finance/shifts/7/reconcile/"), 1);
  // The server did answer, so there is nothing to send again later.
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_TRUE(cachedShift());
  EXPECT_TRUE(log.contains(LogLevel::error, "Failed to reconcile and close shift"));
}

}  // namespace
}  // namespace hc
