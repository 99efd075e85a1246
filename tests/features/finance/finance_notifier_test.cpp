// The finance workspace notifier over its repository: shifts opened and
// closed online and offline, expenses listed, logged and decided, surgery
// cases listed, and the records this client made offline kept from the
// server until it has them.

#include "features/finance/state/finance_notifier.h"
#include "finance_fixture.h"

namespace hc {
namespace {

using test::Reply;
using test::ServerJson;

class FinanceNotifierTest : public test::FinanceFixture {
 protected:
  // The base fixture's members are built first, so the repository exists by now. Tests that call
  // the repository directly and those that go through the notifier share one cache and one outbox.
  FinanceNotifier notifier{finance};
};

// Opening offline must leave the same shift in the notifier's state and in the cache, with one
// write in the outbox to create it on the server later.
TEST_F(FinanceNotifierTest, OpeningOfflineShowsTheLocalShiftAndQueuesItsOpen) {
  offline = true;
  EXPECT_TRUE(test::await(notifier.openShift(Money::whole(5000))).isQueued());

  const Json& shift = *notifier.state().activeShift;
  // The server has given no id yet, so the clock's milliseconds stand in for one. The _is_offline
  // mark is what tells such a record from a server one.
  EXPECT_EQ(shift["id"], clock.nowMs());
  EXPECT_EQ(shift["starting_cash"], 5000.0);
  EXPECT_EQ(shift["status"], "open");
  EXPECT_EQ(shift["_is_offline"], true);
  EXPECT_EQ(cachedShift(), shift);
  EXPECT_EQ(notifier.state().success, queuedText());

  // The queued body carries neither the local id nor the mark, just the cash and an offline_id,
  // which is the first value of the fixture's counter. Shift writes queue at priority 90, expenses
  // at 50.
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, "hospital/cashier/shifts/");
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload,
            (Json{{"starting_cash", 5000.0}, {"offline_id", "offline-1"}}));
  // While offline the write goes straight to the outbox, without trying the server first.
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(FinanceNotifierTest, ClosingOfflineQueuesTheCloseAndDropsTheCachedShift) {
  cache().put(finance_cache::activeShift, Json{{"id", 7}, {"starting_cash", "5000.00"}});
  test::await(notifier.loadActiveShift());
  offline = true;

  const Written<Json> closed =
      test::await(finance->closeShift(7, QStringLiteral("ok"), Money::whole(17500)));
  EXPECT_EQ(closed.value, (Json{{"status", "queued_offline"}}));
  EXPECT_TRUE(closed.isQueued());
  EXPECT_FALSE(cachedShift());
  ASSERT_EQ(outbox->writes.size(), 1u);
  // Shift 7 came from the cache without an offline mark, so its id is one the server knows and can
  // be part of the queued endpoint.
  EXPECT_EQ(outbox->writes[0].endpoint, "hospital/cashier/shifts/7/close/");
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload,
            (Json{{"counted_cash", 17500.0}, {"notes", "ok"}, {"offline_id", "offline-1"}}));

  // The direct call above dropped the cached shift, so it is put back before the same close runs
  // through the notifier, which must clear its own state as well.
  cache().put(finance_cache::activeShift, Json{{"id", 7}});
  EXPECT_TRUE(test::await(notifier.closeShift(7, {}, Money())).isQueued());
  EXPECT_FALSE(notifier.state().activeShift);
  EXPECT_EQ(notifier.state().success, queuedText());

  // Sent: the close's own text.
  offline = false;
  server.on("POST", "/api/hospital/cashier/shifts/8/close/", Reply::success({{"id", 8}}));
  cache().put(finance_cache::activeShift, Json{{"id", 8}});
  test::await(notifier.loadActiveShift());
  EXPECT_EQ(test::await(notifier.closeShift(8, {}, Money())).status(), WriteStatus::posted);
  // This text belongs to a posted close. A close that waits in the outbox shows the queued text
  // checked above instead.
  EXPECT_EQ(notifier.state().success, "Shift closed and queued for reconciliation.");
}

// An open writes its local shift ahead of the server's answer, so a failure has to restore what
// was there before: the earlier shift 3, or an empty cache when there was none.
TEST_F(FinanceNotifierTest, AnOnlineOpenThatFailsPutsTheEarlierShiftBack) {
  const Json earlier{{"id", 3}, {"starting_cash", "200.00"}, {"status", "open"}};
  cache().put(finance_cache::activeShift, earlier);
  server.on("POST", "/api/hospital/cashier/shifts/",
            Reply::error(400, QStringLiteral("A shift is already open.")));

  const FinanceOutcome outcome = test::await(notifier.openShift(Money::whole(100)));
  EXPECT_FALSE(outcome);
  EXPECT_EQ(notifier.state().error, "A shift is already open.");
  EXPECT_FALSE(notifier.state().success);
  EXPECT_EQ(cachedShift(), earlier);
  EXPECT_TRUE(outbox->writes.empty());  // a failed online open is not queued

  // Without an earlier shift, nothing stays behind either.
  cache().remove(finance_cache::activeShift);
  // A dropped connection counts as a failed open here and not as a queued one, unlike an expense,
  // which is queued when no answer comes.
  server.on("POST", "/api/hospital/cashier/shifts/", Reply::drop());
  EXPECT_FALSE(test::await(notifier.openShift(Money::whole(100))));
  EXPECT_FALSE(cachedShift());
}

// The server's record takes the place of the local one in both the state and the cache: id 12
// instead of the clock's id, and the cash as the text "100.00" instead of the number sent.
TEST_F(FinanceNotifierTest, AnOnlineOpenStoresTheServersShift) {
  const ServerJson opened{{"id", 12}, {"starting_cash", "100.00"}, {"status", "open"}};
  server.on("POST", "/api/hospital/cashier/shifts/", Reply::success(opened));
  EXPECT_TRUE(test::await(notifier.openShift(Money::whole(100))));
  EXPECT_EQ(notifier.state().activeShift, Json(opened));
  EXPECT_EQ(cachedShift(), Json(opened));
  // The online request has the same two fields as a queued open, offline_id included.
  EXPECT_EQ(server.received("POST", "/api/hospital/cashier/shifts/")[0].json(),
            (ServerJson{{"starting_cash", 100.0}, {"offline_id", "offline-1"}}));
}

TEST_F(FinanceNotifierTest, ListsKeepTheRowsThatReadAndFallBackToTheirCache) {
  // The rows mix the forms a reply may take: an amount as text or as a number, and optional fields
  // left out. A missing currency reads as YER and a missing status as pending.
  server.on("GET", "/api/finance/expenses/",
            Reply::success({{{"id", 1}, {"amount", "1250.50"}, {"description", "Fuel"}},
                            {{"id", "2"}, {"amount", 10}},
                            {{"id", 3},
                             {"category_id", 4},
                             {"amount", 300},
                             {"currency", "USD"},
                             {"status", "approved"},
                             {"category_name", "B2B Supplier Payables"}}}));
  server.on("GET", "/api/finance/surgery-cases/",
            Reply::success({{{"id", 4}, {"name", "Appendectomy"}, {"hospital_name", "Main"}},
                            {{"id", 5}, {"name", 17}}}));
  test::await(notifier.loadAll());

  const auto& expenses = notifier.state().expenses;
  ASSERT_EQ(expenses.size(), 2u);  // the row with a text id is left out
  EXPECT_EQ(expenses[0].amount, *Money::parse("1250.5"));
  EXPECT_EQ(expenses[0].currency, "YER");
  EXPECT_EQ(expenses[0].status, "pending");
  EXPECT_FALSE(expenses[0].pendingSync);
  EXPECT_EQ(expenses[1].currency, "USD");
  EXPECT_EQ(expenses[1].categoryName, "B2B Supplier Payables");
  // Rows that do not read are kept out of the cache too, so index 1 holds id 3 and not the row
  // with the text id.
  EXPECT_EQ(cachedExpenses().size(), 2u);
  EXPECT_EQ(cachedExpenses()[1]["id"], 3);

  const auto& cases = notifier.state().surgeryCases;
  // The case whose name is a number is left out, and the other one still loads.
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_EQ(cases[0].status, "planned");
  EXPECT_EQ(cases[0].patient.fullName, "Unknown");  // no "patient": the record's defaults
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_FALSE(notifier.state().error);

  // A reply that is not "success" or a lost connection: the cached rows answer.
  server.on("GET", "/api/finance/expenses/", Reply::json(200, {{"status", "error"}}));
  server.on("GET", "/api/finance/surgery-cases/", Reply::drop());
  // A new notifier has no rows of its own, so whatever it lists after these two failures has to
  // come from the cache that the first load filled.
  FinanceNotifier later{finance};
  test::await(later.loadAll());
  EXPECT_EQ(later.state().expenses, expenses);
  EXPECT_EQ(later.state().surgeryCases, cases);
}

TEST_F(FinanceNotifierTest, LoggingOfflinePutsTheExpenseFirstAndQueuesIt) {
  // The row with id 1 gives the offline load something to show, and lets the test see that the new
  // expense goes in front of it.
  cache().put(finance_cache::expensesList, Json::array({Json{{"id", 1}, {"amount", 5}}}));
  offline = true;
  test::await(notifier.loadExpenses());

  EXPECT_TRUE(
      test::await(notifier.logExpense(QStringLiteral("YER"), QStringLiteral("Printer ink"),
                                      QStringLiteral("Out of stock"), *Money::parse("750.5")))
          .isQueued());
  const auto& expenses = notifier.state().expenses;
  ASSERT_EQ(expenses.size(), 2u);
  EXPECT_EQ(expenses[0].description, "Printer ink");
  EXPECT_EQ(expenses[0].status, "pending");
  // The category and cashier names are filled in locally so the row can be displayed. They are not
  // sent: the payload below has category_id 1 instead.
  EXPECT_EQ(expenses[0].categoryName, "General Expense");
  EXPECT_EQ(expenses[0].loggedByName, "Cashier");
  EXPECT_EQ(expenses[0].date, "2026-01-15");
  EXPECT_TRUE(expenses[0].pendingSync);
  EXPECT_EQ(expenses[1].id, 1);
  EXPECT_EQ(notifier.state().success, queuedText());
  // The mark is stored with the cached row, so the expense is still known as unsent when the list
  // is read from the cache again.
  EXPECT_EQ(cachedExpenses()[0]["_is_offline"], true);
  EXPECT_EQ(cachedExpenses().size(), 2u);

  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, "finance/expenses/");
  EXPECT_EQ(outbox->writes[0].priority, 50);
  // Comparing the dumped text is stricter than comparing values: 1 and 1.0 are equal as JSON
  // numbers but differ as text.
  EXPECT_EQ(outbox->writes[0].payload.dump(), Json({{"offline_id", "offline-1"},
                                                    {"category_id", 1},
                                                    {"amount", 750.5},
                                                    {"currency", "YER"},
                                                    {"description", "Printer ink"},
                                                    {"justification", "Out of stock"}})
                                                  .dump());
}

// What matters is whether the server decided. A 422, or a 200 whose status is "error", is a
// decision, so the local row goes and nothing is queued. A 503 or a dropped connection decides
// nothing, so the row stays and the write waits in the outbox.
TEST_F(FinanceNotifierTest, ARefusedExpenseIsTakenBackAndAnUnansweredOneIsQueued) {
  const struct {
    const char* name;
    Reply reply;
    bool queued;
    const char* error;
  } cases[] = {
      {"422", Reply::error(422, QStringLiteral("Amount exceeds the petty cash limit")), false,
       "Amount exceeds the petty cash limit"},
      {"status error", Reply::json(200, {{"status", "error"}, {"message", "Budget closed"}}), false,
       "Budget closed"},
      {"503", Reply::error(503, QStringLiteral("Maintenance")), true, nullptr},
      {"no answer", Reply::drop(), true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Outbox, cache and notifier start empty for each case, so the counts of 0 or 1 below belong
    // to that case alone.
    outbox->writes.clear();
    cache().put(finance_cache::expensesList, Json::array());
    FinanceNotifier fresh{finance};
    server.on("POST", "/api/finance/expenses/", c.reply);

    const FinanceOutcome outcome = test::await(
        fresh.logExpense(QStringLiteral("YER"), QStringLiteral("Taxi"), {}, Money::whole(90000)));
    EXPECT_EQ(outcome.status(), c.queued ? WriteStatus::queued : WriteStatus::refused);
    EXPECT_EQ(outbox->writes.size(), c.queued ? 1u : 0u);
    // The cache and the notifier's list must agree: a refused expense left in either would look as
    // if it had been logged.
    EXPECT_EQ(cachedExpenses().size(), c.queued ? 1u : 0u);
    EXPECT_EQ(fresh.state().expenses.size(), c.queued ? 1u : 0u);
    if (c.queued) {
      EXPECT_EQ(fresh.state().success, queuedText());
      EXPECT_EQ(outbox->writes[0].priority, 50);
    } else {
      EXPECT_FALSE(fresh.state().success);
      EXPECT_EQ(fresh.state().error, c.error);
    }
  }
}

TEST_F(FinanceNotifierTest, AnExpenseTheServerTookReplacesItsLocalRow) {
  // The server answers with its own record, id 41, which must replace the row shown while the
  // request ran. One cached row, not two, proves that it was replaced and not added.
  server.on("POST", "/api/finance/expenses/",
            Reply::success(
                {{"id", 41}, {"amount", "90.00"}, {"description", "Taxi"}, {"status", "pending"}}));
  EXPECT_TRUE(test::await(notifier.logExpense(QStringLiteral("YER"), QStringLiteral("Taxi"), {},
                                              Money::whole(90)))
                  .status() == WriteStatus::posted);
  EXPECT_EQ(notifier.state().success, "Expense logged and queued locally.");
  EXPECT_EQ(notifier.state().expenses[0].id, 41);
  EXPECT_FALSE(notifier.state().expenses[0].pendingSync);
  ASSERT_EQ(cachedExpenses().size(), 1u);
  EXPECT_EQ(cachedExpenses()[0]["id"], 41);
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(FinanceNotifierTest, DecisionsPostTheActionAndReadTheReply) {
  server.on("GET", "/api/finance/expenses/", Reply::success({{{"id", 5}, {"amount", 10}}}));
  // Both decisions go to this one approve endpoint, and the action in the body tells a rejection
  // from an approval. A success reply without data is enough.
  server.on("POST", "/api/finance/expense/approve/5/", Reply::success(nullptr));
  test::await(notifier.loadExpenses());
  // The first load already made a GET. Clearing it lets the count of one further down stand for
  // the reload after the decision.
  server.clearReceived();

  EXPECT_TRUE(test::await(notifier.processExpense(5, QStringLiteral("reject"))));
  ASSERT_EQ(requestsTo("POST", "finance/expense/approve/5/"), 1);
  EXPECT_EQ(server.received("POST", "/api/finance/expense/approve/5/")[0].json(),
            (ServerJson{{"action", "reject"}}));
  EXPECT_EQ(requestsTo("GET", "finance/expenses/"), 1);  // reloaded

  // An HTTP 200 is not enough for success: the status in the body decides, and its message is
  // shown behind a fixed prefix.
  server.on("POST", "/api/finance/expense/approve/5/",
            Reply::json(200, {{"status", "error"}, {"message", "Already approved"}}));
  EXPECT_FALSE(test::await(notifier.processExpense(5, QStringLiteral("approve"))));
  EXPECT_EQ(notifier.state().error, "Failed to process expense: Already approved");
}

TEST_F(FinanceNotifierTest, RecordsMadeOfflineWaitForTheServerBeforeAnythingIsSentAboutThem) {
  offline = true;
  ASSERT_TRUE(test::await(notifier.openShift(Money::whole(100))));
  ASSERT_TRUE(test::await(
      notifier.logExpense(QStringLiteral("YER"), QStringLiteral("Tea"), {}, Money::whole(5))));
  // Both ids were made on this device, so a request that named them would mean nothing to the
  // server.
  const qint64 localShift = shiftIdOf(*notifier.state().activeShift);
  const qint64 localExpense = notifier.state().expenses[0].id;
  // The connection is back on purpose: the refusals below then come from the records being unsent,
  // not from the device being offline. Clearing the outbox removes the two creating writes, so the
  // final check covers just the later calls.
  offline = false;
  outbox->writes.clear();

  const FinanceOutcome close = test::await(notifier.closeShift(localShift, {}, Money()));
  EXPECT_FALSE(close);
  // The outcome can give its message in either language, and false asks for English. The
  // notifier's state holds one text, the Arabic one here.
  EXPECT_EQ(close.message(false), finance_texts::shiftPendingSync.en);
  EXPECT_EQ(notifier.state().error, finance_texts::shiftPendingSync.ar);
  EXPECT_TRUE(cachedShift());  // still held

  // The repository keeps to the same rule when it is called directly.
  EXPECT_THROW(test::await(finance->closeShift(localShift, {}, Money())), PendingSyncError);

  // A decision on an unsent expense is held back in the same way, with its own message.
  const FinanceOutcome approve =
      test::await(notifier.processExpense(localExpense, QStringLiteral("approve")));
  EXPECT_FALSE(approve);
  EXPECT_EQ(approve.message(false), finance_texts::expensePendingSync.en);

  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(FinanceNotifierTest, ASecondShiftWriteWhileOneRunsIsRefused) {
  server.on("POST", "/api/hospital/cashier/shifts/",
            Reply::success({{"id", 2}}).after(std::chrono::milliseconds(50)));
  // The first open is not awaited yet, and the 50 ms delay keeps its reply away, so the second
  // call meets a write that is still running.
  auto first = notifier.openShift(Money::whole(10));
  const FinanceOutcome second = test::await(notifier.openShift(Money::whole(20)));
  EXPECT_FALSE(second);
  EXPECT_EQ(second.message(false), finance_texts::shiftWriteRunning.en);
  // The refusal must not disturb the first open, which still succeeds. The single request shows
  // that the second one was turned away before it reached the server.
  EXPECT_TRUE(test::await(std::move(first)));
  EXPECT_EQ(requestsTo("POST", "hospital/cashier/shifts/"), 1);
}

}  // namespace
}  // namespace hc
