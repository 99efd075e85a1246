// The chart of accounts and its quick voucher, driven as a user would
// against the loopback server.

#include "features/finance/ui/chart_of_accounts_screen.h"
#include "features/finance/ui/quick_voucher_dialog.h"

#include "finance_screen_fixture.h"

#include "features/finance/data/ledger_endpoints.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "shell/widgets/ui/message_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <map>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

const QString kCoaPath = u"/api/finance/coa/"_s;
const QString kTrialBalancePath = u"/api/finance/trial-balance/"_s;
const QString kJournalPath = u"/api/finance/journal-entries/"_s;

// The balance is passed as text, so that the screen's own parsing and formatting are put to the
// test. An empty nameAr stands for an account without an Arabic name.
ServerJson ledgerAccountJson(int id, const char* code, const char* name, const char* nameAr,
                             const char* type, const char* balance) {
  return {{"id", id},          {"code", code},         {"name", name},
          {"name_ar", nameAr}, {"account_type", type}, {"current_balance", balance}};
}

class ChartOfAccountsScreenTest : public test::FinanceScreenFixture {
 protected:
  // Language and routes are set before a screen exists, because showScreen loads the chart at
  // once. A test that needs another reply replaces the route afterwards.
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
    server.on("GET", kCoaPath, Reply::success(accounts));
    server.on("GET", kTrialBalancePath, Reply::success(ServerJson::array()));
    server.on("GET", kJournalPath, Reply::success(ServerJson::array()));
  }

  // Shows the screen over the chart and waits for its first full load.
  ChartOfAccountsScreen* showScreen() {
    auto* screen = new ChartOfAccountsScreen(router, &ledgerState(), &window);
    screen->resize(720, 900);
    screen->show();
    test::await(ledgerState().loadAll());
    // Lets pending events run, so that the cards are in place before a test looks them up.
    QCoreApplication::processEvents();
    return screen;
  }

  // The cards shown, by their account code.
  static std::map<QString, QWidget*> cardsByCode(const ChartOfAccountsScreen& screen) {
    // Keyed by code, so two cards with the same code would collapse into one; a check on the map's
    // size therefore also shows that the codes differ.
    std::map<QString, QWidget*> cards;
    for (QWidget* card : screen.accountCards()) cards[labelText(card, u"coaAccountCode"_s)] = card;
    return cards;
  }
  // Keeps the order of the cards on the screen, which the sorted map above loses.
  static QStringList shownCodes(const ChartOfAccountsScreen& screen) {
    QStringList codes;
    for (QWidget* card : screen.accountCards()) codes << labelText(card, u"coaAccountCode"_s);
    return codes;
  }

  // Clicks the real button and returns the dialog found open, or null when there is none, so
  // callers assert on it first.
  QuickVoucherDialog* openVoucher(ChartOfAccountsScreen& screen) {
    QTest::mouseClick(screen.voucherButton(), Qt::LeftButton);
    return openDialog<QuickVoucherDialog>();
  }

  // Replaces the whole text of both fields, so one dialog can be filled several times in a row.
  static void fill(QuickVoucherDialog& dialog, const QString& memo, const QString& amount) {
    dialog.memoField()->setText(memo);
    dialog.amountField()->setText(amount);
  }

  // Each row holds an edge case: no Arabic name, a type in lower case with a trailing blank, a
  // negative and a zero balance. The digits 41 occur in the code of 4100, the English name of
  // 4200, the Arabic name of 4300 and the code of the expense 5410.
  ServerJson accounts = ServerJson::array({
      ledgerAccountJson(1, "1010", "Cash Till", "", "ASSET", "1500.5"),
      ledgerAccountJson(2, "2010", "Supplier Payables", "ذمم الموردين", "liability ", "-250"),
      ledgerAccountJson(3, "4100", "Clinic Revenue", "إيرادات العيادات", "REVENUE", "0.00"),
      ledgerAccountJson(4, "4200", "Revenue 41 Lab", "إيرادات المختبر", "REVENUE", "10"),
      ledgerAccountJson(5, "4300", "Pharmacy Revenue", "إيرادات 41", "REVENUE", "10"),
      ledgerAccountJson(6, "5410", "Salaries", "الرواتب", "EXPENSE", "10"),
  });
};

TEST_F(ChartOfAccountsScreenTest, CardsShowNamesBalancesAndColoursInEitherLanguage) {
  ChartOfAccountsScreen* screen = showScreen();
  std::map<QString, QWidget*> cards = cardsByCode(*screen);
  ASSERT_EQ(cards.size(), 6u);
  // A filled Arabic name shows in the English screen too.
  EXPECT_EQ(labelText(cards[u"2010"_s], u"coaAccountName"_s), u"ذمم الموردين"_s);
  // The type "liability " is matched without regard to case or the trailing blank.
  EXPECT_EQ(labelText(cards[u"2010"_s], u"coaAccountGroup"_s), u"Liabilities • YER"_s);
  // The server's "1500.5" is filled up to two decimals.
  EXPECT_EQ(labelText(cards[u"1010"_s], u"coaAccountBalance"_s), u"1500.50 YER"_s);
  EXPECT_EQ(labelText(cards[u"2010"_s], u"coaAccountBalance"_s), u"-250.00 YER"_s);
  // Only a balance below zero turns red; the 0.00 of account 4100 keeps the normal text colour.
  EXPECT_EQ(labelColour(cards[u"2010"_s], u"coaAccountBalance"_s), QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(labelText(cards[u"4100"_s], u"coaAccountBalance"_s), u"0.00 YER"_s);
  EXPECT_EQ(labelColour(cards[u"4100"_s], u"coaAccountBalance"_s), currentTheme().colors.onSurface);

  // An empty Arabic name shows the English one in the Arabic screen.
  setLanguage("ar");
  QCoreApplication::processEvents();
  // The cards are looked up again after the switch of language, as the earlier pointers need not
  // be the cards now shown.
  cards = cardsByCode(*screen);
  EXPECT_EQ(labelText(cards[u"1010"_s], u"coaAccountName"_s), u"Cash Till"_s);
  EXPECT_EQ(labelText(cards[u"1010"_s], u"coaAccountGroup"_s), u"أصول / حسابات مدينة • YER"_s);
}

TEST_F(ChartOfAccountsScreenTest, SearchAndGroupChipsNarrowTheList) {
  ChartOfAccountsScreen* screen = showScreen();
  // The chip alone leaves the three revenue accounts, and the search then works within that group.
  QTest::mouseClick(screen->chip(AccountType::revenue), Qt::LeftButton);
  EXPECT_EQ(shownCodes(*screen), (QStringList{u"4100"_s, u"4200"_s, u"4300"_s}));
  // The blanks typed around 41 must be trimmed: the code 4100 does not contain " 41 " and would
  // drop out otherwise.
  QTest::keyClicks(screen->searchField(), u" 41 "_s);
  QCoreApplication::processEvents();
  // Code 4100, the English name "Revenue 41 Lab", the Arabic name "إيرادات 41";
  // the expense 5410 holds 41 but is no revenue.
  EXPECT_EQ(shownCodes(*screen), (QStringList{u"4100"_s, u"4200"_s, u"4300"_s}));
  // The chip without a type stands for every group, so it is off while a single group is chosen.
  EXPECT_FALSE(screen->chip(std::nullopt)->isChecked());

  // The English name ignores case; the code does not.
  screen->searchField()->setText(u"clinic"_s);
  QCoreApplication::processEvents();
  // The lower-case text still finds "Clinic Revenue"; the revenue chip is still on at this point.
  EXPECT_EQ(shownCodes(*screen), QStringList{u"4100"_s});

  // Deselecting the chip shows every group again.
  QTest::mouseClick(screen->chip(AccountType::revenue), Qt::LeftButton);
  EXPECT_TRUE(screen->chip(std::nullopt)->isChecked());
  screen->searchField()->setText(u"41"_s);
  QCoreApplication::processEvents();
  // Without the group the expense 5410 joins the three, while 1010 and 2010 hold 41 in neither
  // code nor name.
  EXPECT_EQ(shownCodes(*screen), (QStringList{u"4100"_s, u"4200"_s, u"4300"_s, u"5410"_s}));

  screen->searchField()->setText(u"nothing like it"_s);
  QCoreApplication::processEvents();
  const auto* empty = screen->findChild<QLabel*>(u"coaEmpty"_s);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), u"No matching accounts found."_s);
}

TEST_F(ChartOfAccountsScreenTest, RefreshShowsProgressUntilAllThreeLoadsEnd) {
  ChartOfAccountsScreen* screen = showScreen();
  ASSERT_FALSE(screen->showsProgress());
  // The journal answers 300 ms late, so it is the last of the three loads. Progress that stopped
  // after the faster two would show up as a mismatch below.
  server.on("GET", kJournalPath,
            Reply::success(ServerJson::array()).after(std::chrono::milliseconds(300)));
  struct Seen {
    bool loading;
    bool accountsLoaded;
    bool progress;
  };
  std::vector<Seen> seen;
  // Context of the connection below. It is declared after seen and so destroyed before it, which
  // cuts the connection while the vector still exists.
  QObject watcher;
  QObject::connect(
      &ledgerState(), &ChartOfAccountsNotifier::stateChanged, &watcher,
      [&](const ChartOfAccountsState& state) {
        // Progress is read inside the signal itself, so the screen must have taken over the same
        // state by then, not at some later event.
        seen.push_back({state.isLoading, !state.accounts.empty(), screen->showsProgress()});
      });
  QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
  // Waits for a first signal as well, since before the refresh has reported anything there is no
  // last state to read.
  ASSERT_TRUE(test::waitUntil([&] { return !seen.empty() && !seen.back().loading; }));
  ASSERT_GE(seen.size(), 3u);
  for (const Seen& s : seen) EXPECT_EQ(s.progress, s.loading);
  EXPECT_FALSE(screen->showsProgress());
  // One request comes from showScreen and one from the click, as the log was not cleared in
  // between.
  EXPECT_EQ(server.received("GET", kJournalPath).size(), 2);
}

TEST_F(ChartOfAccountsScreenTest, QuickVoucherShowsItsAccountsAndChecksItsFields) {
  ChartOfAccountsScreen* screen = showScreen();
  QuickVoucherDialog* dialog = openVoucher(*screen);
  ASSERT_TRUE(dialog);
  // Where the voucher posts, from the loaded chart.
  EXPECT_EQ(labelText(dialog, u"quickVoucherDebitAccount"_s), u"Debit account: 1010 · Cash Till"_s);
  EXPECT_EQ(labelText(dialog, u"quickVoucherCreditAccount"_s),
            u"Credit account: 2010 · ذمم الموردين"_s);

  for (const QString& amount : {u"0"_s, u"-5"_s, u"abc"_s}) {
    fill(*dialog, u"Rent"_s, amount);
    QTest::mouseClick(dialog->postButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Comparing the pointers shows that the same dialog stayed open, not that a new one took its
    // place.
    EXPECT_EQ(openDialog<QuickVoucherDialog>(), dialog) << amount.toStdString();
  }
  EXPECT_TRUE(messages->texts().isEmpty());
  EXPECT_TRUE(server.received("POST", kJournalPath).isEmpty());

  // A memo of blanks passes and goes out empty; the amounts are numbers.
  server.on("POST", kJournalPath,
            Reply::success({{"id", 9}, {"entry_number", "JV-0009"}, {"memo", ""}}));
  fill(*dialog, u"   "_s, u"125.5"_s);
  QTest::mouseClick(dialog->postButton(), Qt::LeftButton);
  // Waits for the message rather than the request, as the message appears only after the reply has
  // been handled; the dialog must be closed by then.
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_FALSE(openDialog<QuickVoucherDialog>());
  const auto posts = server.received("POST", kJournalPath);
  ASSERT_EQ(posts.size(), 1);
  ServerJson body = posts[0].json();
  // The identifier is checked elsewhere; without it the rest of the body can be compared as a
  // whole.
  body.erase("offline_id");
  // The ids 1 and 2 belong to the accounts 1010 and 2010 that the dialog named above, and 125.5
  // goes out as a number on both lines.
  EXPECT_EQ(body,
            (ServerJson{{"memo", ""},
                        {"lines",
                         {{{"account_id", 1}, {"debit_amount", 125.5}, {"credit_amount", 0.0}},
                          {{"account_id", 2}, {"debit_amount", 0.0}, {"credit_amount", 125.5}}}}}));
  EXPECT_EQ(messages->last().text, u"Voucher Posted"_s);
  EXPECT_EQ(messages->last().background, successMessageColor());
}

TEST_F(ChartOfAccountsScreenTest, QuickVoucherTellsQueuedAndRefusedHonestly) {
  ChartOfAccountsScreen* screen = showScreen();

  // Offline: kept in the outbox, the queued text, a local entry first.
  offline = true;
  QuickVoucherDialog* dialog = openVoucher(*screen);
  ASSERT_TRUE(dialog);
  fill(*dialog, u"Diesel"_s, u"40"_s);
  QTest::mouseClick(dialog->postButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_FALSE(openDialog<QuickVoucherDialog>());
  EXPECT_EQ(messages->last().text, queuedText());
  EXPECT_NE(messages->last().text, u"Voucher Posted"_s);
  // Asserted rather than expected, because front() on an empty list is undefined.
  ASSERT_FALSE(ledgerState().state().journalEntries.empty());
  // The pattern is wider than hexadecimal, so it also accepts a fixed identifier such as
  // "offline-1", whose first six characters give OFFLIN.
  EXPECT_TRUE(QRegularExpression(u"^JV-OFFLINE-[0-9A-Z-]{6}$"_s)
                  .match(ledgerState().state().journalEntries.front().entryNumber)
                  .hasMatch())
      << ledgerState().state().journalEntries.front().entryNumber.toStdString();
  EXPECT_EQ(outbox->writes.size(), 1u);

  // Refused with the server's own message, in red.
  offline = false;
  // Without this the wait below would end at once on the message of the queued voucher.
  messages->clear();
  // The refusal comes with HTTP 200, so it is the status in the body that decides, and its message
  // is shown unchanged.
  server.on("POST", kJournalPath, Reply::json(200, {{"status", "error"}, {"message", "X"}}));
  dialog = openVoucher(*screen);
  ASSERT_TRUE(dialog);
  fill(*dialog, u"Diesel"_s, u"40"_s);
  QTest::mouseClick(dialog->postButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->last().text, u"X"_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());
}

}  // namespace
}  // namespace hc
