// The surgical revenue waterfall over the ledger repository: the two totals,
// settlements online and offline with the cached rows they mark, refusals,
// and a settlement asked for twice.

#include "features/finance/state/waterfall_notifier.h"
#include "ledger_fixture.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Builds one allocation row as the server sends it, with the amount as text. The doctor and role
// are fixed, so success messages in these tests name Dr. Salem; the case number follows the id, so
// row 1 belongs to case 11.
ServerJson splitRow(long long id, const char* amount, bool settled) {
  return {{"id", id},
          {"surgery_case", 10 + id},
          {"recipient_role", "PRIMARY_SURGEON"},
          {"doctor_name", "Dr. Salem"},
          {"allocated_amount", amount},
          {"is_settled", settled}};
}

// Each test starts with the same list on the server: splits 1 and 2 pending (1000 + 500 = 1500)
// and split 3 settled (300). Nothing is loaded yet, so a test that needs state or cached rows
// calls loadSplits() first. Every expected total below is worked out from these three amounts.
class WaterfallNotifierTest : public test::LedgerFixture {
 protected:
  WaterfallNotifierTest() {
    server.on("GET", "/api/finance/surgery-cases/",
              Reply::success({splitRow(1, "1000.00", false), splitRow(2, "500", false),
                              splitRow(3, "300.00", true)}));
  }

  // Reads the cached rows straight from the store instead of through the notifier, so a test can
  // tell a change in the cache from one in the state. With nothing cached it gives a null Json,
  // and comparisons then fail without an empty optional being read.
  Json cachedSplits() {
    return cached(ledger_cache::waterfallBox, ledger_cache::waterfall).value_or(Json());
  }

  WaterfallNotifier notifier{ledger};
};

TEST_F(WaterfallNotifierTest, SettlingOnlineMovesTheSplitFromPendingToSettled) {
  test::await(notifier.loadSplits());
  EXPECT_EQ(notifier.state().splits.size(), 3u);
  // "1000.00" and "500" add up exactly, so amounts count the same with or without decimals.
  EXPECT_EQ(notifier.state().pendingTotal, Money::whole(1500));
  EXPECT_EQ(notifier.state().settledTotal, Money::whole(300));

  // The reply carries a name that the loaded row lacks. Finding it in the state afterwards shows
  // that the server's answer was taken over, not just a flag flipped locally.
  ServerJson settled = splitRow(1, "1000.00", true);
  settled["settled_by_name"] = "Demo Accountant";
  server.on("POST", "/api/finance/waterfall/1/settle/", Reply::success(settled));
  EXPECT_TRUE(test::await(notifier.settleSplit(1)));

  const WaterfallState& s = notifier.state();
  // Settling moves the 1000 across: 1500 - 1000 = 500 pending and 300 + 1000 = 1300 settled. The
  // sum of both totals stays 1800.
  EXPECT_EQ(s.pendingTotal, Money::whole(500));
  EXPECT_EQ(s.settledTotal, Money::whole(1300));
  EXPECT_EQ(s.splits.at(0).settledByName, "Demo Accountant");
  EXPECT_EQ(s.success, "Allocation #1 settled for Dr. Salem.");
  EXPECT_FALSE(s.isSubmitting);
  const auto posts = server.received("POST", "/api/finance/waterfall/1/settle/");
  ASSERT_EQ(posts.size(), 1);
  // The body holds only the offline id, even when online; the split itself is named by the path.
  EXPECT_EQ(posts[0].json(), (ServerJson{{"offline_id", "offline-1"}}));
  // The cached row must be marked too, or a later offline load would show the split as pending
  // again.
  EXPECT_EQ(cachedSplits()[0]["is_settled"], true);
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(WaterfallNotifierTest, SettlingOfflineQueuesItAndKeepsTheSplitsAmountInTheTotals) {
  test::await(notifier.loadSplits());
  // Loading had to come first: it fills both the state and the cache that the offline settlement
  // works on.
  offline = true;
  const FinanceOutcome outcome = test::await(notifier.settleSplit(1));
  EXPECT_TRUE(outcome.isQueued());

  const WaterfallState& s = notifier.state();
  EXPECT_EQ(s.pendingTotal, Money::whole(500));
  EXPECT_EQ(s.settledTotal, Money::whole(1300));
  // No server answer brings an amount here, so it has to survive from the row already held. If it
  // were lost, the settled total would stay at 300 instead of reaching 1300.
  EXPECT_EQ(s.splits.at(0).allocatedAmount, Money::whole(1000));
  // The date is stamped from the test's clock in local time, with milliseconds and no zone suffix.
  EXPECT_EQ(s.splits.at(0).settlementDate,
            clock.now().toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
  EXPECT_EQ(s.success, queuedText()) << "the payout is not on the server yet";
  ASSERT_EQ(outbox->writes.size(), 1u);
  // The queued endpoint leaves out the "/api/" prefix that the loopback paths carry.
  EXPECT_EQ(outbox->writes[0].endpoint, "finance/waterfall/1/settle/");
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload, (Json{{"offline_id", "offline-1"}}));

  // A later offline load shows it settled.
  test::await(notifier.loadSplits());
  // This load is answered from the cache, so it proves that the settlement was written there and
  // not only into the state.
  EXPECT_TRUE(notifier.state().splits.at(0).isSettled);
  EXPECT_EQ(notifier.state().settledTotal, Money::whole(1300));
}

TEST_F(WaterfallNotifierTest, OnlyACachedRowWhoseIdMatchesAsStoredIsMarked) {
  // The first id is text and the second a number. settleSplit(1) looks for the number 1, so "1"
  // does not match, while 2 does.
  const Json rows{{{"id", "1"}, {"allocated_amount", 1000}},
                  {{"id", 2}, {"allocated_amount", 200}}};
  putCached(ledger_cache::waterfallBox, ledger_cache::waterfall, rows);
  offline = true;

  // Not cached under a matching id: queued all the same, answered with a
  // placeholder, the cache stored back unchanged.
  EXPECT_TRUE(test::await(notifier.settleSplit(1)));
  EXPECT_EQ(cachedSplits(), rows);
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(notifier.state().success, queuedText());

  // The number 2 matches, so only that row gains the settled mark; the row with the text id stays
  // exactly as it was stored.
  EXPECT_TRUE(test::await(notifier.settleSplit(2)));
  EXPECT_EQ(cachedSplits()[1]["is_settled"], true);
  EXPECT_EQ(cachedSplits()[0], rows[0]);

  // The split shown keeps its amount and payee when the cache did not hold it.
  offline = false;
  test::await(notifier.loadSplits());
  // This must follow the load, which stores the server's rows in the cache. The state then holds
  // split 1 while the cache again has only the text id.
  putCached(ledger_cache::waterfallBox, ledger_cache::waterfall, rows);
  offline = true;
  EXPECT_TRUE(test::await(notifier.settleSplit(1)));
  EXPECT_EQ(notifier.state().splits.at(0).allocatedAmount, Money::whole(1000));
  EXPECT_TRUE(notifier.state().splits.at(0).isSettled);
  // The online load brought split 2 back as pending, since the server's list never changed.
  // Settling split 1 therefore leaves 1500 - 1000 = 500.
  EXPECT_EQ(notifier.state().pendingTotal, Money::whole(500));
  EXPECT_EQ(notifier.state().settledTotal, Money::whole(1300));
  EXPECT_EQ(notifier.state().success, queuedText());
}

TEST_F(WaterfallNotifierTest, ARefusedSettlementLeavesTheSplitPendingEverywhere) {
  test::await(notifier.loadSplits());
  // A refusal is an answer from the server, so queuing it for a retry would be wrong; its message
  // reaches the state word for word.
  server.on("POST", "/api/finance/waterfall/1/settle/",
            Reply::error(400, "This allocation has already been settled."));
  const FinanceOutcome outcome = test::await(notifier.settleSplit(1));
  EXPECT_FALSE(outcome);
  EXPECT_EQ(notifier.state().error, "This allocation has already been settled.");
  EXPECT_FALSE(notifier.state().splits.at(0).isSettled);
  EXPECT_EQ(notifier.state().pendingTotal, Money::whole(1500));
  EXPECT_EQ(cachedSplits()[0]["is_settled"], false);
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_TRUE(log.contains(LogLevel::error, "Failed to settle waterfall allocation"));

  // An online failure without an answer is not queued either.
  server.on("POST", "/api/finance/waterfall/1/settle/", Reply::drop());
  // A dropped connection leaves open whether the server acted. While the app counts as online this
  // is reported as a failure, and neither the outbox nor the cache changes.
  EXPECT_FALSE(test::await(notifier.settleSplit(1)));
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(cachedSplits()[0]["is_settled"], false);
}

TEST_F(WaterfallNotifierTest, ASplitIsSettledOnceAtATimeAndTheBusyFlagWaitsForTheLast) {
  test::await(notifier.loadSplits());
  // The delays make split 2 (20 ms) finish while split 1 (80 ms) is still running, which the check
  // of the busy flag below depends on.
  server.on("POST", "/api/finance/waterfall/1/settle/",
            Reply::success(splitRow(1, "1000", true)).after(std::chrono::milliseconds(80)));
  server.on("POST", "/api/finance/waterfall/2/settle/",
            Reply::success(splitRow(2, "500", true)).after(std::chrono::milliseconds(20)));

  // Kept without awaiting, so the request is still in flight when the same split is asked for
  // again.
  auto first = notifier.settleSplit(1);
  const FinanceOutcome again = test::await(notifier.settleSplit(1));
  EXPECT_FALSE(again);
  EXPECT_EQ(again.message(false),
            "This allocation is already being settled. Wait for it to finish.");
  EXPECT_TRUE(test::await(notifier.settleSplit(2)));
  EXPECT_TRUE(notifier.state().isSubmitting);  // the first still runs
  EXPECT_TRUE(test::await(std::move(first)));
  EXPECT_FALSE(notifier.state().isSubmitting);
  // Both settlements count: 1500 - 1000 - 500 = 0 pending and 300 + 1500 = 1800 settled.
  EXPECT_EQ(notifier.state().pendingTotal, Money());
  EXPECT_EQ(notifier.state().settledTotal, Money::whole(1800));
  // The repeated call was turned away before sending, so the server saw a single request for split
  // 1.
  EXPECT_EQ(requestsTo("POST", "finance/waterfall/1/settle/"), 1);
}

TEST_F(WaterfallNotifierTest, APayeeWithoutNamesIsCalledByItsRole) {
  // Both names are present but empty. An empty name must count as missing, or the message would
  // end in "settled for ." instead of falling back to the role.
  server.on("GET", "/api/finance/surgery-cases/",
            Reply::success({{{"id", 9},
                             {"recipient_role", "NURSING_POOL"},
                             {"doctor_name", ""},
                             {"recipient_role_display", ""},
                             {"allocated_amount", 75}}}));
  test::await(notifier.loadSplits());
  server.on("POST", "/api/finance/waterfall/9/settle/",
            Reply::success({{"id", 9}, {"recipient_role", "NURSING_POOL"}, {"is_settled", true}}));
  EXPECT_TRUE(test::await(notifier.settleSplit(9)));
  EXPECT_EQ(notifier.state().success, "Allocation #9 settled for NURSING_POOL.");
}

TEST_F(WaterfallNotifierTest, AnUnreadableCacheIsAnErrorThatKeepsTheList) {
  test::await(notifier.loadSplits());
  // The cached value is a text where an array of rows belongs. With the server failing as well,
  // neither source can supply a list, and the three splits loaded before have to stay.
  putCached(ledger_cache::waterfallBox, ledger_cache::waterfall, Json("broken"));
  server.on("GET", "/api/finance/surgery-cases/", Reply::error(500, "down"));
  test::await(notifier.loadSplits());
  EXPECT_TRUE(notifier.state().error);
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_EQ(notifier.state().splits.size(), 3u);
  EXPECT_TRUE(log.contains(LogLevel::error, "Failed to load surgical waterfall allocations"));
}

}  // namespace
}  // namespace hc
