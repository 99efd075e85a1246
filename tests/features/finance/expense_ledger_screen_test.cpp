// The expense ledger and its log sheet, driven as a user would against the
// loopback server.

#include "features/finance/ui/expense_ledger_screen.h"
#include "features/finance/ui/log_expense_sheet.h"

#include "finance_screen_fixture.h"

#include "core/async.h"
#include "core/theme/app_theme.h"
#include "features/finance/state/finance_notifier.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <map>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

const QString kExpensesPath = u"/api/finance/expenses/"_s;

// Date and description are made from the id, so id 4 gives 2026-03-04 and "Expense 4". The fixed
// zero in the date limits ids to 1 to 9. A null status leaves the key out altogether, as opposed
// to sending an empty one.
ServerJson expenseJson(int id, const char* category, const char* status, const char* amount) {
  ServerJson row{{"id", id},
                 {"category_name", category},
                 {"amount", amount},
                 {"currency", "YER"},
                 {"date", "2026-03-0" + std::to_string(id)},
                 {"description", "Expense " + std::to_string(id)},
                 {"logged_by_name", "Huda"}};
  if (status) row["status"] = status;
  return row;
}

class ExpenseLedgerScreenTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
    // The list is a member with an initializer, so it is already filled when SetUp runs. Tests
    // that reload get the same four rows again unless they register something else.
    server.on("GET", kExpensesPath, Reply::success(expenses));
  }
  void TearDown() override {
    // The screens first, then the notifier they watch.
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    financeNotifier.reset();
    FinanceScreenFixture::TearDown();
  }

  // Shows the screen and waits for the load it starts after its first frame.
  ExpenseLedgerScreen* showScreen() {
    // Created here and not in SetUp, so a test that shows no screen has no notifier. A second call
    // in one test would replace the notifier under the first screen.
    financeNotifier = std::make_unique<FinanceNotifier>(finance);
    auto* screen = new ExpenseLedgerScreen(router, financeNotifier.get(), &window);
    screen->resize(720, 1400);
    screen->show();
    // Exactly one request is expected, so a screen that loaded twice on opening could fail here.
    // The next wait needs at least one expense in the reply, as an empty list would never end it.
    EXPECT_TRUE(test::waitUntil([&] { return requestsTo("GET", u"finance/expenses/"_s) == 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return !financeNotifier->state().expenses.empty(); }));
    QCoreApplication::processEvents();
    return screen;
  }

  // The pointers hold only until the list is rebuilt. Tests call this again after each change and
  // do not keep a card across one.
  static std::map<qint64, AppCard*> cards(const ExpenseLedgerScreen& screen) {
    std::map<qint64, AppCard*> byId;
    for (QWidget* card : screen.expenseCards())
      byId[card->property("expenseId").toLongLong()] = static_cast<AppCard*>(card);
    return byId;
  }
  // Keeps the order on the screen, which the map above loses by sorting on the id.
  static std::vector<qint64> shownIds(const ExpenseLedgerScreen& screen) {
    std::vector<qint64> ids;
    for (QWidget* card : screen.expenseCards())
      ids.push_back(card->property("expenseId").toLongLong());
    return ids;
  }
  // Opens the card of `id` and answers its refreshed card.
  static AppCard* expand(ExpenseLedgerScreen& screen, qint64 id) {
    // This toggles, so calling it for a card that is already open closes it. An id with no card
    // yields a null pointer, because operator[] on the map adds an empty entry.
    screen.toggleExpanded(id);
    QCoreApplication::processEvents();
    return cards(screen)[id];
  }

  LogExpenseSheet* openLogSheet(ExpenseLedgerScreen& screen) {
    QTest::mouseClick(screen.logButton(), Qt::LeftButton);
    return openSheet<LogExpenseSheet>();
  }

  // The rows cross status with category: a rejected and an approved one, a pending supplier debt,
  // and a row with no status, which the screen must treat as pending.
  ServerJson expenses = ServerJson::array({
      expenseJson(1, "General Expense", "rejected", "1500"),
      expenseJson(2, "B2B Supplier Payables", "approved", "275000.00"),
      expenseJson(3, "B2B Supplier Payables", "pending", "120.5"),
      expenseJson(4, "General Expense", nullptr, "80"),
  });
  std::unique_ptr<FinanceNotifier> financeNotifier;
};

TEST_F(ExpenseLedgerScreenTest, CardsTakeTheirLookFromStatusAndCategory) {
  ExpenseLedgerScreen* screen = showScreen();
  std::map<qint64, AppCard*> byId = cards(*screen);
  ASSERT_EQ(byId.size(), 4u);
  // The supplier look depends on both values. Row 3 is a pending supplier debt and gets the truck
  // and the indigo border, while row 2 has the same category but is approved and falls back to the
  // receipt icon in green. The rejected row and the ordinary pending one share their orange, so
  // only the status text tells them apart.
  const struct {
    qint64 id;
    const char* icon;
    QColor colour;
    const char* status;
    bool indigoBorder;
  } expected[] = {
      {1, "receipt", QColor(0xFF9800), "REJECTED", false},
      {2, "receipt", QColor(0x16C60C), "APPROVED", false},
      {3, "local_shipping", QColor(0x3F51B5), "PENDING", true},
      {4, "receipt", QColor(0xFF9800), "PENDING", false},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.id);
    AppCard* card = byId[e.id];
    const auto* icon = card->findChild<QLabel*>(u"expenseIcon"_s);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->property("iconName").toString(), QString::fromLatin1(e.icon));
    EXPECT_EQ(icon->property("iconColour").value<QColor>(), e.colour);
    EXPECT_EQ(labelText(card, u"expenseStatus"_s), QString::fromLatin1(e.status));
    EXPECT_EQ(labelColour(card, u"expenseStatus"_s), e.colour);
    const AppCard::Look look = card->lookAt(0);
    EXPECT_EQ(look.border == QColor(0x3F51B5), e.indigoBorder);
    if (e.indigoBorder) {
      EXPECT_DOUBLE_EQ(look.borderWidth, 1.5);
    }
  }
  // Amounts arrive as text but are shown as negative numbers with at least one decimal: "1500"
  // becomes -1500.0 and "120.5" becomes -120.5.
  EXPECT_EQ(labelText(byId[1], u"expenseAmount"_s), u"-1500.0 YER"_s);
  EXPECT_EQ(labelColour(byId[1], u"expenseAmount"_s), QColor(0xF44336));
  EXPECT_EQ(labelText(byId[3], u"expenseAmount"_s), u"-120.5 YER"_s);
  EXPECT_EQ(labelColour(byId[3], u"expenseDescription"_s), QColor(0x3F51B5));
  // Each line starts with a left-to-right mark, an invisible character that keeps the order of the
  // words and the date stable in a right-to-left layout. It is part of the text and has to be in
  // the comparison.
  EXPECT_EQ(labelText(byId[4], u"expenseSubtitle"_s),
            u"\u200EGeneral Expense • 2026-03-04\n\u200ELogged by: Huda"_s);

  // Pending holds all but the approved; Approved the approved only.
  screen->tabs()->setCurrentIndex(ExpenseLedgerScreen::pending);
  QCoreApplication::processEvents();
  EXPECT_EQ(shownIds(*screen), (std::vector<qint64>{1, 3, 4}));
  screen->tabs()->setCurrentIndex(ExpenseLedgerScreen::approved);
  QCoreApplication::processEvents();
  EXPECT_EQ(shownIds(*screen), std::vector<qint64>{2});

  // Opened, only pending cards offer the decision; the supplier's says so.
  screen->tabs()->setCurrentIndex(ExpenseLedgerScreen::all);
  QCoreApplication::processEvents();
  for (qint64 id : {1, 2}) {
    EXPECT_FALSE(expand(*screen, id)->findChild<QPushButton*>(u"expenseApprove"_s)) << id;
  }
  auto* pay = expand(*screen, 3)->findChild<QPushButton*>(u"expenseApprove"_s);
  ASSERT_TRUE(pay);
  EXPECT_EQ(pay->text(), u"PAY SUPPLIER DEBT"_s);
  auto* approve = expand(*screen, 4)->findChild<QPushButton*>(u"expenseApprove"_s);
  ASSERT_TRUE(approve);
  EXPECT_EQ(approve->text(), u"APPROVE & PAY"_s);
  EXPECT_TRUE(cards(*screen)[4]->findChild<QToolButton*>(u"expenseReject"_s));
}

TEST_F(ExpenseLedgerScreenTest, ReloadOverAFilledListKeepsTheList) {
  ExpenseLedgerScreen* screen = showScreen();
  // Slowed down so that the reload spends some time in its loading state, where a progress display
  // would show up.
  server.on("GET", kExpensesPath, Reply::success(expenses).after(std::chrono::milliseconds(200)));
  bool progressSeen = false;
  // Serves as the connection's context. It is declared after the flag and so destroyed before it,
  // which ends the connection while the captured flag is still valid.
  QObject watcher;
  // Looks at the screen on every state change and remembers a single sighting, since a progress
  // display could come and go before the wait below ends.
  QObject::connect(financeNotifier.get(), &FinanceNotifier::stateChanged, &watcher,
                   [&] { progressSeen = progressSeen || screen->showsProgress(); });
  fireAndForget(financeNotifier->loadAll());
  // Relies on loadAll having set isLoading before it first suspends; otherwise the wait would be
  // over before the reload had begun.
  ASSERT_TRUE(test::waitUntil([&] { return !financeNotifier->state().isLoading; }));
  EXPECT_FALSE(progressSeen);
  EXPECT_EQ(cards(*screen).size(), 4u);
}

TEST_F(ExpenseLedgerScreenTest, DecisionsPostTheActionAndTellARefusal) {
  ExpenseLedgerScreen* screen = showScreen();
  const QString approvePath = u"/api/finance/expense/approve/4/"_s;
  // The delay holds the decision open, so that both buttons can be seen disabled.
  server.on("POST", approvePath, Reply::success(nullptr).after(std::chrono::milliseconds(100)));
  AppCard* card = expand(*screen, 4);
  QTest::mouseClick(card->findChild<QPushButton*>(u"expenseApprove"_s), Qt::LeftButton);
  QCoreApplication::processEvents();
  // Both buttons rest while the decision runs.
  card = cards(*screen)[4];
  EXPECT_FALSE(card->findChild<QPushButton*>(u"expenseApprove"_s)->isEnabled());
  EXPECT_FALSE(card->findChild<QToolButton*>(u"expenseReject"_s)->isEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return server.received("POST", approvePath).size() == 1; }));
  EXPECT_EQ(server.received("POST", approvePath)[0].json(), (ServerJson{{"action", "approve"}}));
  // The first request came from opening the screen, the second is the reload after the decision.
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo("GET", u"finance/expenses/"_s) == 2; }));
  // The card is looked up afresh in each round, and the button checked for null, because the
  // reload may rebuild the list in between. The served list still has expense 4 without a status,
  // so its button comes back enabled.
  ASSERT_TRUE(test::waitUntil([&] {
    auto* approve = cards(*screen)[4]->findChild<QPushButton*>(u"expenseApprove"_s);
    return approve && approve->isEnabled();
  }));
  // A successful decision says nothing; only a refusal brings up a message.
  EXPECT_TRUE(messages->texts().isEmpty());

  server.on("POST", u"/api/finance/expense/approve/3/"_s,
            Reply::error(400, u"This expense has already been decided."_s));
  card = expand(*screen, 3);
  QTest::mouseClick(card->findChild<QToolButton*>(u"expenseReject"_s), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->last().text, u"This expense has already been decided."_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_EQ(server.received("POST", u"/api/finance/expense/approve/3/"_s)[0].json(),
            (ServerJson{{"action", "reject"}}));
}

TEST_F(ExpenseLedgerScreenTest, LoggingWaitsForTheOutcome) {
  ExpenseLedgerScreen* screen = showScreen();
  LogExpenseSheet* sheet = openLogSheet(*screen);
  ASSERT_TRUE(sheet);

  // Without an amount or a description nothing happens.
  sheet->descriptionField()->setText(u"Taxi"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  sheet->descriptionField()->clear();
  sheet->amountField()->setText(u"90"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(openSheet<LogExpenseSheet>(), sheet);
  // Neither press was sent: the first had a description but no amount, the second an amount but no
  // description.
  EXPECT_EQ(requestsTo("POST", u"finance/expenses/"_s), 0);

  // A refusal keeps the sheet and its fields and tells the server's reason.
  server.on("POST", kExpensesPath,
            Reply::json(200, {{"status", "error"}, {"message", "Budget closed"}})
                .after(std::chrono::milliseconds(100)));
  // The amount of 90 is still in its field from the step before, so filling in the description
  // completes the form.
  sheet->descriptionField()->setText(u"Taxi"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  // Disabled while the request runs, which keeps a second press from logging the expense twice; it
  // is enabled again after the refusal.
  EXPECT_FALSE(sheet->submitButton()->isEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Budget closed"_s});
  EXPECT_EQ(openSheet<LogExpenseSheet>(), sheet);
  EXPECT_TRUE(sheet->submitButton()->isEnabled());
  EXPECT_EQ(sheet->descriptionField()->text(), u"Taxi"_s);
  EXPECT_EQ(cards(*screen).size(), 4u);

  // Posted: closed, then the confirmation; blanks log 0.
  messages->clear();
  server.on("POST", kExpensesPath,
            Reply::success({{"id", 41}, {"amount", "0.00"}, {"description", "Taxi"}}));
  // Spaces are not the same as an empty field here: the empty amount stopped the first press,
  // whereas three spaces pass and are logged as 0.
  sheet->amountField()->setText(u"   "_s);
  sheet->currencyField()->setCurrentIndex(1);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_FALSE(openSheet<LogExpenseSheet>());
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Expense submitted and locked in ledger!"_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  const auto posts = server.received("POST", kExpensesPath);
  // The refused attempt is the first post and the accepted one the second, so index 1 is the one
  // to examine.
  ASSERT_EQ(posts.size(), 2);
  EXPECT_EQ(posts[1].json()["amount"], 0.0);
  EXPECT_EQ(posts[1].json()["currency"], "USD");
}

TEST_F(ExpenseLedgerScreenTest, AnExpenseLoggedOfflineHeadsTheListAwaitingSync) {
  ExpenseLedgerScreen* screen = showScreen();
  // Switched off only after the screen has loaded, so the new expense joins a filled list and has
  // to be placed ahead of the four served rows.
  offline = true;
  LogExpenseSheet* sheet = openLogSheet(*screen);
  ASSERT_TRUE(sheet);
  sheet->amountField()->setText(u"750.5"_s);
  sheet->descriptionField()->setText(u"Printer ink"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{queuedText()});
  EXPECT_FALSE(openSheet<LogExpenseSheet>());
  QCoreApplication::processEvents();

  // The new expense has to lead both tabs, since it is pending from the moment it is logged.
  for (int tab : {ExpenseLedgerScreen::all, ExpenseLedgerScreen::pending}) {
    SCOPED_TRACE(tab);
    screen->tabs()->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    const std::vector<QWidget*> shown = screen->expenseCards();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(labelText(shown.front(), u"expenseDescription"_s), u"Printer ink"_s);
    EXPECT_EQ(labelText(shown.front(), u"expenseStatus"_s), u"PENDING"_s);
    EXPECT_TRUE(labelText(shown.front(), u"expenseSubtitle"_s).endsWith(u"Logged by: Cashier"_s));
  }
  // Not yet on the server: a hint in place of the decision.
  const qint64 localId = screen->expenseCards().front()->property("expenseId").toLongLong();
  AppCard* card = expand(*screen, localId);
  EXPECT_FALSE(card->findChild<QPushButton*>(u"expenseApprove"_s));
  EXPECT_TRUE(card->findChild<QLabel*>(u"expensePendingSync"_s));
}

}  // namespace
}  // namespace hc
