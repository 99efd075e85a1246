// The general ledger's notifier over the ledger repository: the voucher
// balance check, posting online, offline and refused, the reloads after a
// post, the trial balance totals, the cached lists, and the quick voucher.

#include "features/finance/state/chart_of_accounts_notifier.h"
#include "features/finance/state/quick_voucher_action.h"
#include "ledger_fixture.h"

#include <QRegularExpression>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Every stubbed post that succeeds answers with this entry. Its number lacks the JV-OFFLINE
// prefix, so a test can tell the server's copy from a local placeholder.
const ServerJson kPostedEntry{{"id", 77},
                              {"entry_number", "JV-2026-000077"},
                              {"memo", "Cash settlement"},
                              {"is_posted", true}};

class ChartOfAccountsNotifierTest : public test::LedgerFixture {
 protected:
  // Default routes: a post succeeds and the three lists are empty. A test changes a route for good
  // with on(), or for a single reply with once().
  ChartOfAccountsNotifierTest() {
    server.on("POST", "/api/finance/journal-entries/", Reply::success(kPostedEntry));
    server.on("GET", "/api/finance/trial-balance/", Reply::success(ServerJson::array()));
    server.on("GET", "/api/finance/coa/", Reply::success(ServerJson::array()));
    server.on("GET", "/api/finance/journal-entries/", Reply::success(ServerJson::array()));
  }

  // Builds a two-line voucher, account 1 debited and account 2 credited. The amounts are Json
  // rather than numbers so that a test can also pass texts, unreadable texts or null.
  static Json voucher(const Json& debit, const Json& credit) {
    return Json{{"memo", "Test"},
                {"lines",
                 {{{"account_id", 1}, {"debit_amount", debit}, {"credit_amount", 0}},
                  {{"account_id", 2}, {"debit_amount", 0}, {"credit_amount", credit}}}}};
  }

  // Gives a null Json when nothing is cached, so a comparison fails cleanly instead of reading an
  // empty optional.
  Json cachedJournal() {
    return cached(ledger_cache::journalBox, ledger_cache::journal).value_or(Json());
  }

  // The base class is constructed before this member, so ledger is already set when it is passed
  // on here.
  ChartOfAccountsNotifier notifier{ledger};
};

TEST_F(ChartOfAccountsNotifierTest, AVoucherIsSentOnlyWhenItsSumsAgreeToTheCent) {
  // The limit lies just under one cent: 100.004 against 100.0 differs by 0.004 and is sent, 100.01
  // against 100.0 differs by 0.01 and is refused. "abc" against null is sent because both sides
  // count 0.
  const struct {
    Json debit;
    Json credit;
    bool sent;
  } cases[] = {
      {100.004, 100.0, true},  // under a cent apart
      {"60.50", 60.5, true},   // texts and numbers count alike
      {"abc", nullptr, true},  // unreadable and missing count 0
      {100.01, 100.0, false},  // a cent apart
      {"100", "99.99", false},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that the count of posts below belongs to that row alone.
    server.clearReceived();
    const FinanceOutcome outcome =
        test::await(notifier.postJournalVoucher(voucher(c.debit, c.credit)));
    EXPECT_EQ(outcome.ok(), c.sent) << c.debit.dump() << " / " << c.credit.dump();
    // A refused voucher causes no request: the sums are compared before anything goes to the
    // server.
    EXPECT_EQ(requestsTo("POST", "finance/journal-entries/"), c.sent ? 1 : 0) << c.debit.dump();
    // The flag must drop on the refused path as well as after a reply.
    EXPECT_FALSE(notifier.state().isSubmitting);
  }
  // This is the error left by the last row of the table, "100" against "99.99", so the order of
  // the rows matters here. A whole total is printed with one decimal, 100.0.
  EXPECT_EQ(notifier.state().error,
            "Unbalanced Voucher! Total Debits (100.0) must equal Total Credits (99.99).");
  test::await(notifier.postJournalVoucher(voucher(100.01, 100.0)));
  EXPECT_EQ(notifier.state().error,
            "Unbalanced Voucher! Total Debits (100.01) must equal Total Credits (100.0).");
  // The outcome carries the Arabic text when asked with true, while the state's error checked
  // above is the English one. The integer 100 prints as 100.0 here too.
  const FinanceOutcome refused = test::await(notifier.postJournalVoucher(voucher(100.01, 100)));
  EXPECT_EQ(refused.message(true),
            "قيد غير متوازن! إجمالي المدين (100.01) يجب أن يساوي إجمالي "
            "الدائن (100.0).");
  // An unbalanced voucher is not kept for a later attempt either; the outbox is for vouchers the
  // server gave no answer to.
  EXPECT_TRUE(outbox->writes.empty());

  // A voucher without lines balances at 0.0 against 0.0 and is sent as it is.
  server.clearReceived();
  EXPECT_TRUE(test::await(notifier.postJournalVoucher(Json{{"memo", "No lines"}})));
  const auto posts = server.received("POST", "/api/finance/journal-entries/");
  ASSERT_EQ(posts.size(), 1);
  EXPECT_FALSE(posts[0].json().contains("lines"));
  // Only vouchers that pass the check use up an identifier: the three sent rows of the table took
  // 1 to 3, the refused ones took none, so this one is the fourth.
  EXPECT_EQ(posts[0].json()["offline_id"], "offline-4");
}

TEST_F(ChartOfAccountsNotifierTest, OfflineTheVoucherIsQueuedAndItsPlaceholderLeadsStateAndCache) {
  // Real identifiers, so that the placeholder's number is what users see.
  ledger = std::make_shared<ServerFinanceLedgerRepository>(
      [this] {
        WriteChannel c = channel();
        // Drops the fixture's fixed identifiers. One such as "offline-1" would give the number
        // JV-OFFLINE-OFFLIN, which the hexadecimal pattern below rejects.
        c.uuids = {};
        return c;
      }(),
      &clock);
  // The fixture's own notifier was constructed before ledger was replaced, so the test needs one
  // built over the new repository.
  ChartOfAccountsNotifier offlineNotifier{ledger};
  // An older entry in the cache, to show that the placeholder goes in front of it and does not
  // replace it.
  putCached(ledger_cache::journalBox, ledger_cache::journal, Json{{{"id", 5}}});
  offline = true;

  // The memo and one side of each line are left out on purpose. A missing side counts 0, so 10
  // balances against "10", and the missing memo becomes "Manual Voucher" in the placeholder.
  const FinanceOutcome outcome = test::await(
      offlineNotifier.postJournalVoucher(Json{{"date", "2026-01-14"},
                                              {"lines",
                                               {{{"account_id", 1}, {"debit_amount", 10}},
                                                {{"account_id", 2}, {"credit_amount", "10"}}}}}));
  EXPECT_TRUE(outcome.isQueued());

  const JournalEntry& entry = offlineNotifier.state().journalEntries.at(0);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^JV-OFFLINE-[0-9A-F]{6}$"))
                  .match(entry.entryNumber)
                  .hasMatch())
      << entry.entryNumber.toStdString();
  // With no server number yet, the placeholder takes the clock's milliseconds as its id. The
  // comparison holds only while the test clock stands still between the post and this line.
  EXPECT_EQ(entry.id, clock.nowMs());
  EXPECT_EQ(entry.date, "2026-01-14");
  EXPECT_EQ(entry.memo, "Manual Voucher");
  EXPECT_EQ(entry.createdByName, "Financial Terminal");
  EXPECT_EQ(entry.sourceDocumentType, "ManualEntry");
  EXPECT_EQ(entry.lines.size(), 2u);
  EXPECT_EQ(offlineNotifier.state().success, queuedText()) << "not posted, not sealed";

  const Json journal = cachedJournal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0]["entry_number"], toStd(entry.entryNumber));
  EXPECT_EQ(journal[1]["id"], 5);

  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, "finance/journal-entries/");
  EXPECT_EQ(outbox->writes[0].priority, 100);
  // The queued write and the placeholder share one identifier, which ties the local entry to the
  // request that will be sent later.
  EXPECT_EQ(outbox->writes[0].payload["offline_id"], toStd(entry.sourceDocumentId));
  // The number is built from the first six characters of that identifier in upper case: one
  // starting with 3fa85f64 gives JV-OFFLINE-3FA85F.
  EXPECT_EQ(entry.entryNumber, u"JV-OFFLINE-"_s + entry.sourceDocumentId.left(6).toUpper());
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(ChartOfAccountsNotifierTest,
       APostedVoucherLeadsTheJournalThenTheTrialBalanceAndAccountsReload) {
  // The sums are 500.00 and 499.995, 0.005 apart, so the trial balance still counts as balanced
  // although the totals are not equal.
  server.on("GET", "/api/finance/trial-balance/",
            Reply::success({{{"code", "1010"}, {"debit", "500.00"}, {"credit", 0}},
                            {{"code", "4010"}, {"debit", 0}, {"credit", 499.995}}}));
  test::await(notifier.loadAll());
  // Forgets the requests of the first load, so the log below holds just what the post sets off.
  server.clearReceived();

  EXPECT_TRUE(test::await(notifier.postJournalVoucher(voucher(50, "50.00"))));
  const ChartOfAccountsState& s = notifier.state();
  EXPECT_EQ(s.journalEntries.at(0).entryNumber, "JV-2026-000077");
  EXPECT_EQ(s.success, "Journal Entry #JV-2026-000077 posted successfully.");
  // The journal is not fetched again, since the returned entry is put at its head directly. The
  // trial balance and the accounts are reloaded, in that order, once the post has been answered.
  EXPECT_EQ(requestLog(), (QStringList{u"POST finance/journal-entries/"_s,
                                       u"GET finance/trial-balance/"_s, u"GET finance/coa/"_s}));
  EXPECT_EQ(s.totalDebits, Money::whole(500));
  // The total keeps its third decimal; rounding it to cents would give 500 and hide the
  // difference.
  EXPECT_EQ(s.totalCredits, *Money::parse("499.995"));
  EXPECT_TRUE(s.isTrialBalanced);
  // The server's copy took the placeholder's place in the cache.
  EXPECT_EQ(cachedJournal(), Json::array({kPostedEntry}));
}

TEST_F(ChartOfAccountsNotifierTest,
       ARefusedVoucherLeavesNothingBehindWhileAnUnansweredOneIsQueued) {
  putCached(ledger_cache::journalBox, ledger_cache::journal, Json{{{"id", 5}}});
  // A 400 is an answer, so the voucher is refused for good: the placeholder is taken out of state
  // and cache, entry 5 stays, and nothing is queued.
  server.once("POST", "/api/finance/journal-entries/", Reply::error(400, "Account 2 is closed"));
  const FinanceOutcome refused = test::await(notifier.postJournalVoucher(voucher(10, 10)));
  EXPECT_FALSE(refused);
  EXPECT_EQ(notifier.state().error, "Account 2 is closed");
  EXPECT_TRUE(notifier.state().journalEntries.empty());
  EXPECT_EQ(cachedJournal(), (Json{{{"id", 5}}}));
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_TRUE(log.contains(LogLevel::error, "Failed to post manual journal entry"));

  // HTTP 200 with an error status is a refusal as well. The reply has no message, so the general
  // text is shown.
  server.once("POST", "/api/finance/journal-entries/", Reply::json(200, {{"status", "error"}}));
  EXPECT_FALSE(test::await(notifier.postJournalVoucher(voucher(10, 10))));
  EXPECT_EQ(notifier.state().error, "Financial Operation Failed");

  // A 503 is treated like being offline: the voucher is queued and its placeholder stays.
  server.once("POST", "/api/finance/journal-entries/", Reply::error(503, "Maintenance"));
  EXPECT_TRUE(test::await(notifier.postJournalVoucher(voucher(10, 10))).isQueued());
  EXPECT_EQ(notifier.state().success, queuedText());
  EXPECT_TRUE(notifier.state().journalEntries.at(0).entryNumber.startsWith(u"JV-OFFLINE-"));
  // Entry 5 and this one placeholder; the two refusals before it added nothing.
  EXPECT_EQ(cachedJournal().size(), 2u);
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].priority, 100);
}

TEST_F(ChartOfAccountsNotifierTest, TrialBalanceTotalsDecideWhetherItBalances) {
  // No rows give zero on both sides, which counts as balanced.
  test::await(notifier.loadTrialBalance());
  EXPECT_EQ(notifier.state().totalDebits, Money());
  EXPECT_EQ(notifier.state().totalCredits, Money());
  EXPECT_TRUE(notifier.state().isTrialBalanced);

  // 100.00 against 99.99 is exactly one cent apart and no longer balances, the same limit as for a
  // voucher. The side a row leaves out counts 0.
  server.on("GET", "/api/finance/trial-balance/",
            Reply::success(
                {{{"code", "1010"}, {"debit", "100.00"}},
                 {{"code", "2010"}, {"account_type_display", "Liability"}, {"credit", 99.99}}}));
  test::await(notifier.loadTrialBalance());
  EXPECT_EQ(notifier.state().trialBalance.at(1).type, "Liability");
  EXPECT_EQ(notifier.state().totalCredits, *Money::parse("99.99"));
  EXPECT_FALSE(notifier.state().isTrialBalanced);
}

TEST_F(ChartOfAccountsNotifierTest,
       ListsComeFromTheCacheWhenTheServerFailsAndOnlyReadableRowsAreKept) {
  // The text in the middle is dropped, while a row with nothing but an id is kept, which leaves
  // two accounts. The cache receives the kept rows as they came, without filled-in fields.
  server.on("GET", "/api/finance/coa/",
            Reply::success({{{"id", 1}, {"code", "1010"}}, "not an account", {{"id", 2}}}));
  test::await(notifier.loadAccounts());
  EXPECT_EQ(notifier.state().accounts.size(), 2u);
  EXPECT_EQ(cached(ledger_cache::accountsBox, ledger_cache::accounts),
            (Json{{{"id", 1}, {"code", "1010"}}, {{"id", 2}}}));

  // A server error, an error status and data that is no list are handled alike: the two cached
  // accounts are shown and no error is set.
  for (Reply failing : {Reply::error(500, "down"), Reply::json(200, {{"status", "error"}}),
                        Reply::success({{"not", "a list"}})}) {
    server.on("GET", "/api/finance/coa/", failing);
    test::await(notifier.loadAccounts());
    EXPECT_EQ(notifier.state().accounts.size(), 2u);
    EXPECT_FALSE(notifier.state().error);
  }
  // A reply without "data" is an empty chart.
  server.on("GET", "/api/finance/coa/", Reply::json(200, {{"status", "success"}}));
  test::await(notifier.loadAccounts());
  EXPECT_TRUE(notifier.state().accounts.empty());

  // A cache that holds no list cannot be shown: the error is kept, the list stays.
  putCached(ledger_cache::journalBox, ledger_cache::journal, Json{{"broken", true}});
  offline = true;
  test::await(notifier.loadJournalEntries());
  EXPECT_TRUE(notifier.state().error);
  EXPECT_TRUE(log.contains(LogLevel::error, "Failed to load Journal Entries"));
  // The loads that succeed must not wipe the journal's error, and one failing load must not leave
  // the screen loading forever.
  test::await(notifier.loadAll());
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_TRUE(notifier.state().error);  // the journal still fails
}

TEST_F(ChartOfAccountsNotifierTest, TheQuickVoucherChecksItsFieldsThenPostsTheTwoLines) {
  int closed = 0;
  std::vector<std::pair<QString, bool>> messages;
  QObject screen;
  // The callbacks write to the counters above by reference, so each submission is awaited before
  // the test goes on.
  const auto dialog = [&](const char* memo, const char* amount) {
    return QuickVoucherEntry{
        .screen = &screen,
        .memo = QString::fromUtf8(memo),
        .amount = QString::fromUtf8(amount),
        .closeDialog = [&] { ++closed; },
        .showMessage = [&](const QString& text, bool ok) { messages.emplace_back(text, ok); }};
  };
  // Zero, negative and unreadable amounts and an empty memo stop the submission silently: the
  // dialog stays open, no message appears and nothing is sent. Only the first pair names its type;
  // the others take it over.
  for (const auto& [memo, amount] :
       {std::pair{"Rent", "0"}, {"Rent", "-5"}, {"Rent", "abc"}, {"", "100"}}) {
    EXPECT_FALSE(test::await(submitQuickVoucher(notifier, dialog(memo, amount), 1, 2, false)));
  }
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(server.received().isEmpty());

  // Two blanks are not an empty memo, so the check passes, and the memo is trimmed to ""
  // afterwards. Accounts 3 and 4 are the debit and credit side, and true selects Arabic.
  EXPECT_TRUE(test::await(submitQuickVoucher(notifier, dialog("  ", "250.5"), 3, 4, true)));
  EXPECT_EQ(closed, 1);
  const auto posts = server.received("POST", "/api/finance/journal-entries/");
  ASSERT_EQ(posts.size(), 1);
  // The amount typed as text goes out as the number 250.5. The identifier is the first one, as the
  // four rejected attempts used none.
  EXPECT_EQ(posts[0].json(),
            (ServerJson{{"memo", ""},
                        {"lines",
                         {{{"account_id", 3}, {"debit_amount", 250.5}, {"credit_amount", 0.0}},
                          {{"account_id", 4}, {"debit_amount", 0.0}, {"credit_amount", 250.5}}}},
                        {"offline_id", "offline-1"}}));
  EXPECT_EQ(messages.back(), std::pair(u"تم ترحيل القيد بنجاح"_s, true));

  // Refused: the server's reason in red.
  server.once("POST", "/api/finance/journal-entries/", Reply::error(400, "Closed period"));
  test::await(submitQuickVoucher(notifier, dialog("Rent", "10"), 1, 2, false));
  EXPECT_EQ(messages.back(), std::pair(u"Closed period"_s, false));

  // Queued (offline, or the server gave no answer): the queued text in the
  // dialog's language, never "Voucher Posted".
  offline = true;
  test::await(submitQuickVoucher(notifier, dialog("Rent", "10"), 1, 2, true));
  EXPECT_EQ(messages.back(), std::pair(u"حُفظ على هذا الجهاز وسيُرسل عند اتصال الخادم"_s, true));
  offline = false;
  server.once("POST", "/api/finance/journal-entries/", Reply::error(503, "Maintenance"));
  test::await(submitQuickVoucher(notifier, dialog("Rent", "10"), 1, 2, false));
  EXPECT_EQ(messages.back(),
            std::pair(u"Saved on this device; it will be sent when the server answers"_s, true));
  // The offline voucher and the one answered with 503; the posted and the refused one are not in
  // the outbox.
  EXPECT_EQ(outbox->writes.size(), 2u);
}

}  // namespace
}  // namespace hc
