// The development server's ledger demo, read and written by the real
// repository and notifiers: what `./run.sh` shows an accountant.

#include "dev_server.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "features/finance/state/finance_notifier.h"
#include "features/finance/state/financial_reports_notifier.h"
#include "features/finance/state/quick_voucher_action.h"
#include "features/finance/state/tpa_claims_notifier.h"
#include "features/finance/state/waterfall_notifier.h"
#include "ledger_fixture.h"

#include <set>

namespace hc {
namespace {

// Runs the real client, session, repositories and notifiers against a development server started
// inside the test. Each test gets its own server, so a voucher posted or a claim appealed in one
// does not reach the next.
class LedgerDemoServerTest : public test::LedgerFixture {
 protected:
  // The server is a member with an initialiser, so it is already running when this body asks for
  // its address. The order matters from there: the client is pointed at the server, the accountant
  // signs in, and the tokens are saved before the repositories are used.
  LedgerDemoServerTest() {
    auto c = config();
    c.serverAddress = dev.baseUrl();
    client = makeClient(c);
    const ApiReply signedIn = test::await(client->post(
        QStringLiteral("token/"), Json{{"username", "accountant"}, {"password", "demo-pass"}}));
    const Json& data = signedIn.body["data"];
    test::await(session.saveTokens(fromStd(data["access"].get<std::string>()),
                                   fromStd(data["refresh"].get<std::string>())));
    ledger = std::make_shared<ServerFinanceLedgerRepository>(channel(), &clock);
    finance = std::make_shared<ServerFinanceRepository>(
        ServerFinanceRepository::Dependencies{.channel = channel(), .clock = &clock});
  }

  // Finds an account by its code, not its id. A missing code fails the test but returns zero, so
  // the checks after it still run and may fail as well.
  Money balanceOf(const ChartOfAccountsNotifier& n, const char* code) {
    for (const LedgerAccount& a : n.state().accounts)
      if (a.code == QLatin1String(code)) return a.currentBalance;
    ADD_FAILURE() << "no account " << code;
    return Money();
  }

  // The password given here has to match the one the constructor signs in with.
  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       QStringLiteral("demo-pass"),
                                                       std::chrono::seconds(600)}};
};

TEST_F(LedgerDemoServerTest, AnAccountantPostsVouchersThatTheStatementsFollow) {
  ChartOfAccountsNotifier ledgerState{ledger};
  test::await(ledgerState.loadAll());
  EXPECT_FALSE(ledgerState.state().error);
  // Lower bounds, so the demo data can grow without breaking the test.
  EXPECT_GE(ledgerState.state().accounts.size(), 10u);
  EXPECT_GE(ledgerState.state().journalEntries.size(), 3u);
  EXPECT_TRUE(ledgerState.state().isTrialBalanced);
  // Later balances are checked against this starting value, not against fixed sums, so they hold
  // whatever the demo data begins with.
  const Money till = balanceOf(ledgerState, "1010");

  QObject screen;
  bool posted = false;
  // Account 1 is debited and account 2 credited. Account 1 is the till with code 1010, which is
  // why its balance rises by 2500 below.
  EXPECT_TRUE(
      test::await(submitQuickVoucher(ledgerState,
                                     {.screen = &screen,
                                      .memo = QStringLiteral("Float top-up from the vault"),
                                      .amount = QStringLiteral("2500"),
                                      .closeDialog = {},
                                      .showMessage = [&](const QString&, bool ok) { posted = ok; }},
                                     1, 2, false)));
  EXPECT_TRUE(posted);
  // The new voucher comes first in the list, and its number was given by the server.
  EXPECT_TRUE(ledgerState.state().journalEntries.at(0).entryNumber.startsWith(u"JV-"));
  EXPECT_EQ(balanceOf(ledgerState, "1010"), till + Money::whole(2500));
  EXPECT_TRUE(ledgerState.state().isTrialBalanced);

  // The server refuses what does not balance on its side too.
  EXPECT_FALSE(test::await(ledgerState.postJournalVoucher(Json{{"memo", "Nothing"}})));
  // A voucher the server has refused is not put in the outbox; only one that could not be sent
  // waits there.
  EXPECT_TRUE(outbox->writes.empty());

  FinancialReportsNotifier reports{ledger, &clock};
  test::await(reports.loadAll());
  // An ASSERT, because the balance sheet is dereferenced on the next line.
  ASSERT_TRUE(reports.state().balanceSheet);
  EXPECT_TRUE(reports.state().balanceSheet->isInEquilibrium);
  EXPECT_GT(reports.state().profitLoss->totalRevenue, Money());
  EXPECT_EQ(reports.state().profitLoss->startDate, "2026-01-01");
  EXPECT_EQ(reports.state().departments.size(), 3u);

  // A voucher queued offline is posted by the outbox push.
  offline = true;
  // Returns true although nothing has reached the server: a queued voucher counts as accepted.
  // This one credits the till with 100.
  ASSERT_TRUE(test::await(ledgerState.postJournalVoucher(
      Json{{"memo", "Offline"},
           {"lines",
            {{{"account_id", 2}, {"debit_amount", 100}, {"credit_amount", 0}},
             {{"account_id", 1}, {"debit_amount", 0}, {"credit_amount", 100}}}}})));
  offline = false;
  // The push is put together by hand from what the outbox recorded, so the payload, endpoint and
  // method are those the notifier queued.
  const Json mutation{{"mutation_id", "m-jv"},
                      {"entity_name", "general"},
                      {"operation", "INSERT"},
                      {"payload", outbox->writes.at(0).payload},
                      {"endpoint", toStd(outbox->writes.at(0).endpoint)},
                      {"method", toStd(outbox->writes.at(0).method)}};
  test::await(client->post(QStringLiteral("sync/push/"), Json{{"mutations", {mutation}}}));
  test::await(ledgerState.loadAll());
  // The first voucher added 2500 and the pushed one took 100 away, so the till stands 2400 above
  // its start.
  EXPECT_EQ(balanceOf(ledgerState, "1010"), till + Money::whole(2400));
  EXPECT_EQ(ledgerState.state().journalEntries.at(0).memo, "Offline");
}

TEST_F(LedgerDemoServerTest, SurgeryCaseRowsAreAlsoTheWaterfallsSplits) {
  FinanceNotifier workspace{finance};
  test::await(workspace.loadSurgeryCases());
  EXPECT_GE(workspace.state().surgeryCases.size(), 5u);

  WaterfallNotifier waterfall{ledger};
  test::await(waterfall.loadSplits());
  const WaterfallState& s = waterfall.state();
  // Two repositories read the same cases, so the counts must agree. Being an ASSERT, it also stops
  // the test before the first split is read if they do not.
  ASSERT_EQ(s.splits.size(), workspace.state().surgeryCases.size());
  EXPECT_GT(s.pendingTotal, Money());
  EXPECT_GT(s.settledTotal, Money());

  // Copied, as is the settled total below, because settling changes the notifier's state and the
  // values from before are needed for comparison.
  const WaterfallSplit pending = s.splits.at(0);
  ASSERT_FALSE(pending.isSettled);
  const Money settledBefore = s.settledTotal;
  EXPECT_TRUE(test::await(waterfall.settleSplit(pending.id)));
  // The settled total grows by exactly the share of the split that was settled.
  EXPECT_EQ(waterfall.state().settledTotal, settledBefore + pending.allocatedAmount);
  EXPECT_EQ(waterfall.state().splits.at(0).settledByName, "Demo Accountant");
  // Settled once only.
  EXPECT_FALSE(test::await(waterfall.settleSplit(pending.id)));
}

TEST_F(LedgerDemoServerTest, ClaimsInEveryStatusAndADeniedOneAppealedOnce) {
  TpaClaimsNotifier claims{ledger};
  test::await(claims.loadClaims());
  // A set drops repeats, so its size equals the number of known statuses only if each of them
  // occurs in the demo claims.
  std::set<ClaimStatus> statuses;
  for (const TpaClaim& claim : claims.state().claims) statuses.insert(claim.status);
  EXPECT_EQ(statuses.size(), kClaimStatuses.size()) << "every status, PENDING read as in review";
  EXPECT_GT(claims.state().totalDenied, Money());

  claims.setStatusFilter(QStringLiteral("denied"));
  // Taken by value, since the claim's id is still needed after the list has been loaded again and
  // filtered differently. With no denied claim the access throws.
  const TpaClaim denied = tpaVisibleClaims(claims.state()).at(0);
  EXPECT_TRUE(test::await(claims.appealClaim(denied.id, QStringLiteral("Imaging attached"))));
  // Loaded again so that the appealed status is the one the server kept, not just a change made on
  // this side.
  test::await(claims.loadClaims());
  claims.setStatusFilter(QStringLiteral("appealed"));
  bool appealed = false;
  // The claim may stand anywhere among the appealed ones, so the whole list is searched.
  for (const TpaClaim& claim : tpaVisibleClaims(claims.state())) appealed |= claim.id == denied.id;
  EXPECT_TRUE(appealed);
  // A claim no longer denied is not appealed again.
  EXPECT_FALSE(test::await(claims.appealClaim(denied.id, QStringLiteral("Again"))));
  EXPECT_EQ(claims.state().error, QStringLiteral("Only a denied claim can be appealed."));

  // The scrubber's decision, straight to the server.
  const ApiReply decided = test::await(client->post(
      QStringLiteral("finance/tpa-claims/"), Json{{"claim_id", denied.id},
                                                  {"status", "PARTIAL"},
                                                  {"approved_amount", 100},
                                                  {"denial_code", "CO-45"},
                                                  {"denial_reason", "Fee schedule"}}));
  // Sent by the raw client, without a notifier in between. The amount goes out as the number 100
  // and comes back as text with two decimals.
  EXPECT_EQ(decided.body["data"]["status"], "PARTIAL");
  EXPECT_EQ(decided.body["data"]["approved_amount"], "100.00");
}

}  // namespace
}  // namespace hc
