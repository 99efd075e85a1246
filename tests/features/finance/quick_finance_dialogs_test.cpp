// The clinical discount, the commission payout and the petty cash dialogs
// driven as a user would in their sheets, against the loopback server and
// the finance notifiers over it.

#include "features/finance/ui/clinical_discount_dialog.h"
#include "features/finance/ui/commission_payout_dialog.h"
#include "features/finance/ui/petty_cash_dialog.h"

#include "finance_screen_fixture.h"

#include "features/finance/state/finance_notifier.h"
#include "features/finance/state/waterfall_notifier.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Clicks and types through three finance dialogs and checks the request body the server received,
// the message shown, and whether the sheet stayed open. The common fixture opens sheets and reads
// requests, and each derived fixture builds one dialog with the callback or notifier it reports
// to. An accepted request closes the sheet, while a refusal leaves it usable for another try.
// Messages pile up during a test, so they must be cleared before waiting for the next one.
const QString kQuickDiscountPath = u"/api/finance/authorize-discount/"_s;
const QString kQuickPayoutPath = u"/api/finance/quick-commission-payout/"_s;
const QString kPettyExpensesPath = u"/api/finance/expenses/"_s;
const QString kPayoutSplitsPath = u"/api/finance/surgery-cases/"_s;

class QuickFinanceDialogTest : public test::FinanceScreenFixture {
 protected:
  // The base must be set up first. English is fixed because the tests compare exact texts, and the
  // empty list answers the splits reload that follows a payout.
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
    server.on("GET", kPayoutSplitsPath, Reply::success(ServerJson::array()));
  }

  // The deleter does nothing because the fixture keeps ownership of the client. The dialogs only
  // borrow it through this pointer, so it must not be used once the fixture is gone.
  std::shared_ptr<ApiClient> sharedClient() {
    return std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {});
  }
  // Opens the dialog as a sheet over the test window and runs pending events once, so that it is
  // ready for clicks. It returns the same pointer, typed, for the caller to drive.
  template <typename D>
  D* present(D* dialog) {
    SheetOptions options;
    options.transparent = true;
    BottomSheet::open(&window, dialog, options);
    QCoreApplication::processEvents();
    return dialog;
  }
  // Gives the newest POST body for the path. With no request it gives a null value, so a
  // comparison fails cleanly instead of reading from an empty list.
  ServerJson lastBody(const QString& path) {
    const auto requests = server.received("POST", path);
    return requests.isEmpty() ? ServerJson() : requests.back().json();
  }
  // Returns at once if an older message is still listed, so a test with several rounds clears the
  // list first.
  bool waitForMessage() {
    return test::waitUntil([&] { return !messages->texts().isEmpty(); });
  }
  static QString subtitleOf(const QWidget* dialog) {
    return labelText(dialog, u"sheetCardSubtitle"_s);
  }
};

// --- the clinical discount ----------------------------------------------------------

class ClinicalDiscountTest : public QuickFinanceDialogTest {
 protected:
  // The fee of 5000 is the base for percentages, and the callback counts how often the dialog asks
  // for a reload. A visitId of 0 stands for no open visit.
  ClinicalDiscountDialog* openDiscount(qint64 visitId = 57) {
    return present(new ClinicalDiscountDialog(visitId, u"Patient"_s, 5000.0, false, sharedClient(),
                                              [this] { ++reloads; }));
  }
  // The field is cleared first because key clicks add to the text already there, and some tests
  // use the same dialog repeatedly.
  void authorize(ClinicalDiscountDialog* dialog, const QString& amount) {
    dialog->amountField()->clear();
    QTest::keyClicks(dialog->amountField(), amount);
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  }

  int reloads = 0;
};

TEST_F(ClinicalDiscountTest, TheModeTurnsTheTypedValueIntoTheDiscountSent) {
  server.on("POST", kQuickDiscountPath, Reply::success({{"discount_id", 9}}));
  // In percent mode 10 becomes 5000 * 10 / 100 = 500; in amount mode the same 10 is sent as it is.
  const struct {
    bool percent;
    const char* typed;
    double sent;
  } cases[] = {{true, "10", 500.0}, {true, "150", 7500.0}, {false, "10", 10.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    messages->clear();
    ClinicalDiscountDialog* dialog = openDiscount();
    EXPECT_EQ(subtitleOf(dialog), u"Patient: Patient • Fee: 5000 YER"_s);
    // The dialog opens in amount mode, so only the percent cases need a click.
    if (c.percent) QTest::mouseClick(dialog->percentModeButton(), Qt::LeftButton);
    authorize(dialog, QString::fromLatin1(c.typed));
    ASSERT_TRUE(waitForMessage());
    // No reason was typed, so the default one is sent. The body carries the computed amount and no
    // trace of the mode.
    EXPECT_EQ(lastBody(kQuickDiscountPath),
              (ServerJson{{"appointment_id", 57},
                          {"discount_amount", c.sent},
                          {"reason", "Clinical Courtesy / Humanitarian Discount"}}));
    EXPECT_FALSE(openSheet<ClinicalDiscountDialog>());
  }
  // One reload for each of the three accepted discounts.
  EXPECT_EQ(reloads, 3);
}

TEST_F(ClinicalDiscountTest, SwitchingTheModeRelabelsTheFieldAndKeepsTheText) {
  ClinicalDiscountDialog* dialog = openDiscount();
  EXPECT_EQ(dialog->amountCaption(), u"Discount (YER) *"_s);
  QTest::keyClicks(dialog->amountField(), u"12"_s);
  QTest::mouseClick(dialog->percentModeButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->isPercent());
  EXPECT_EQ(dialog->amountCaption(), u"Discount %"_s);
  // The text is not converted: 12 YER simply turns into 12 percent, and switching back does not
  // alter it either.
  EXPECT_EQ(dialog->amountField()->text(), u"12"_s);
  QTest::mouseClick(dialog->amountModeButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isPercent());
  EXPECT_EQ(dialog->amountCaption(), u"Discount (YER) *"_s);
}

TEST_F(ClinicalDiscountTest, InvalidAmountsAndAMissingVisitSendNothing) {
  ClinicalDiscountDialog* dialog = openDiscount();
  authorize(dialog, u"0"_s);
  authorize(dialog, u"-5"_s);
  // The first sheet is dismissed so that the openSheet check at the end can only find the second
  // one.
  BottomSheet::dismissOf(dialog);
  QCoreApplication::processEvents();
  // The amount typed here is valid, so the refusal can come only from the missing visit.
  ClinicalDiscountDialog* noVisit = openDiscount(0);
  authorize(noVisit, u"100"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(messages->texts(),
            (QStringList{u"Please enter a valid discount amount."_s,
                         u"Please enter a valid discount amount."_s,
                         u"No open visit to discount: open the visit's workspace first."_s}));
  EXPECT_TRUE(server.received("POST", kQuickDiscountPath).isEmpty());
  EXPECT_EQ(openSheet<ClinicalDiscountDialog>(), noVisit);
}

TEST_F(ClinicalDiscountTest, BookedDiscountClosesWithItsWholeAmountAndReloads) {
  server.on("POST", kQuickDiscountPath, Reply::success(ServerJson::object()));
  ClinicalDiscountDialog* dialog = openDiscount();
  // A fraction is accepted as input, but the message shows it rounded: 333.4 reads as 333.
  authorize(dialog, u"333.4"_s);
  // The reply has not been handled yet, so the button must already be busy from the click itself.
  EXPECT_TRUE(dialog->actionButton()->isBusy());
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Discount of 333 YER authorized!"_s});
  EXPECT_EQ(messages->last().background, QColor(0x16, 0xC6, 0x0C));
  EXPECT_EQ(reloads, 1);
}

TEST_F(ClinicalDiscountTest, RefusalsAndFailuresKeepTheSheetAndSayWhy) {
  // A refusal can arrive inside an HTTP 200 with status "error", and its message is shown as it
  // stands. An HTTP error gets the "Failed: " prefix instead.
  const struct {
    const char* name;
    Reply reply;
    QString shown;
  } cases[] = {
      {"status error", Reply::json(200, {{"status", "error"}, {"message", "Fee already paid"}}),
       u"Fee already paid"_s},
      {"400", Reply::error(400, QStringLiteral("Discount above the limit")),
       u"Failed: Discount above the limit"_s},
  };
  // One dialog serves both cases, so the second also proves that a sheet can submit again after a
  // refusal.
  ClinicalDiscountDialog* dialog = openDiscount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages->clear();
    server.on("POST", kQuickDiscountPath, c.reply);
    authorize(dialog, u"200"_s);
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(messages->texts(), QStringList{c.shown});
    EXPECT_EQ(messages->last().background, QColor(0xD6, 0x3B, 0x3B));
    EXPECT_EQ(openSheet<ClinicalDiscountDialog>(), dialog);
    EXPECT_FALSE(dialog->actionButton()->isBusy());
  }
  EXPECT_EQ(reloads, 0);
  // A refused discount is not put in the outbox for later sending.
  EXPECT_TRUE(outbox->writes.empty());
}

// --- the commission payout --------------------------------------------------------

class CommissionPayoutTest : public QuickFinanceDialogTest {
 protected:
  // The default amount of 0 still allows a payout. The dialog borrows the fixture's notifier by
  // address, to reload the splits afterwards.
  CommissionPayoutDialog* openPayout(double amountDue = 0.0) {
    return present(new CommissionPayoutDialog({.distributionId = 12,
                                               .payeeName = u"Surgeon / Partner"_s,
                                               .amountDue = amountDue,
                                               .payeeRole = u"Clinical Partner"_s},
                                              false, sharedClient(), &waterfall));
  }

  // Creating the notifier sends no request by itself, so a GET for the splits in these tests is
  // the mark of a reload.
  WaterfallNotifier waterfall{ledger};
};

TEST_F(CommissionPayoutTest, APayoutIsSentOnceThenTheSheetClosesAndTheSplitsReload) {
  server.on("POST", kQuickPayoutPath, Reply::success(ServerJson::object()));
  CommissionPayoutDialog* dialog = openPayout();
  EXPECT_EQ(subtitleOf(dialog), u"Clinical Partner: Surgeon / Partner"_s);
  EXPECT_EQ(dialog->amountText(), u"0.00 YER"_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->actionButton()->isBusy());
  // A direct second call goes past the busy button, so the dialog itself has to drop it. The
  // request count of 1 below confirms that it does.
  dialog->submitCommissionPayout();
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Payout of 0 YER disbursed to Surgeon / Partner!"_s});
  EXPECT_EQ(server.received("POST", kQuickPayoutPath).size(), 1);
  // Only the distribution is named; the amount on the sheet is for display and is not sent.
  EXPECT_EQ(lastBody(kQuickPayoutPath), (ServerJson{{"distribution_id", 12}}));
  EXPECT_FALSE(openSheet<CommissionPayoutDialog>());
  // The reload may reach the server after the message appears, so it is waited for separately.
  ASSERT_TRUE(
      test::waitUntil([&] { return !server.received("GET", kPayoutSplitsPath).isEmpty(); }));

  messages->clear();
  dialog = openPayout(1234.56);
  EXPECT_EQ(dialog->amountText(), u"1234.56 YER"_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForMessage());
  // The sheet shows 1234.56 in full, while the message rounds it to 1235.
  EXPECT_EQ(messages->texts(),
            QStringList{u"✅ Payout of 1235 YER disbursed to Surgeon / Partner!"_s});
}

TEST_F(CommissionPayoutTest, RefusalsAndFailuresKeepTheSheetAndSayWhy) {
  const struct {
    const char* name;
    Reply reply;
    QString shown;
  } cases[] = {
      {"status error", Reply::json(200, {{"status", "error"}, {"message", "Already paid out"}}),
       u"Already paid out"_s},
      {"400", Reply::error(400, QStringLiteral("No such distribution")),
       u"Payout Failed: No such distribution"_s},
  };
  CommissionPayoutDialog* dialog = openPayout(50);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages->clear();
    server.on("POST", kQuickPayoutPath, c.reply);
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(messages->texts(), QStringList{c.shown});
    EXPECT_EQ(openSheet<CommissionPayoutDialog>(), dialog);
    EXPECT_TRUE(dialog->actionButton()->isEnabled());
  }
  // Neither refusal may reload the splits, since nothing was paid.
  EXPECT_TRUE(server.received("GET", kPayoutSplitsPath).isEmpty());
}

// --- the petty cash expense ------------------------------------------------------------

class PettyCashTest : public QuickFinanceDialogTest {
 protected:
  PettyCashDialog* openPetty() { return present(new PettyCashDialog(false, &notifier)); }
  // Setting the text replaces what was there, so the same sheet can be confirmed again without
  // clearing it.
  void confirm(PettyCashDialog* dialog, const QString& amount, const QString& description) {
    dialog->amountField()->setText(amount);
    dialog->descriptionField()->setText(description);
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  }

  FinanceNotifier notifier{finance};
};

// Covers a zero amount, an amount that is no number, and a description of spaces only, which
// counts as empty. All three get the same message, and neither the server nor the outbox sees
// anything.
TEST_F(PettyCashTest, IncompleteExpensesAreRefusedBeforeAnythingIsKept) {
  PettyCashDialog* dialog = openPetty();
  confirm(dialog, u"0"_s, u"Fuel"_s);
  confirm(dialog, u"abc"_s, u"Fuel"_s);
  confirm(dialog, u"100"_s, u"   "_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(messages->texts(), QStringList(3, u"Please enter a valid amount and description."_s));
  EXPECT_TRUE(server.received("POST", kPettyExpensesPath).isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(openSheet<PettyCashDialog>(), dialog);
}

TEST_F(PettyCashTest, ThePostedOrQueuedExpenseCarriesTheChosenCurrencyAndDefaultJustification) {
  server.on("POST", kPettyExpensesPath, Reply::success({{"id", 41}, {"status", "pending"}}));
  PettyCashDialog* dialog = openPetty();
  // The second currency in the list is USD; the offline half leaves the choice alone and gets YER.
  dialog->currencyList()->setCurrentIndex(1);
  confirm(dialog, u" 25.5 "_s, u" Sterile water "_s);
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(messages->texts(),
            QStringList{u"✅ Expense recorded and queued into General Ledger!"_s});
  EXPECT_EQ(messages->last().background, QColor(0x16, 0xC6, 0x0C));
  EXPECT_FALSE(openSheet<PettyCashDialog>());
  const ServerJson body = lastBody(kPettyExpensesPath);
  EXPECT_EQ(body["currency"], "USD");
  // The spaces around the typed amount are dropped and it is sent as a number, not as text.
  EXPECT_EQ(body["amount"], 25.5);
  EXPECT_EQ(body["description"], "Sterile water");
  EXPECT_EQ(body["justification"], "Petty cash expense via Quick Action");

  // Offline the expense waits in the outbox and is told the same way.
  offline = true;
  // The offline message is the same text as the online one, so without clearing the list the wait
  // would pass on the old message.
  messages->clear();
  dialog = openPetty();
  dialog->justificationField()->setPlainText(u"  Driver Ali  "_s);
  confirm(dialog, u"3000"_s, u"Generator fuel"_s);
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(messages->texts(),
            QStringList{u"✅ Expense recorded and queued into General Ledger!"_s});
  // A single entry also shows that the expense posted online was not queued as well.
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].payload["justification"], "Driver Ali");
  EXPECT_EQ(outbox->writes[0].payload["currency"], "YER");
}

TEST_F(PettyCashTest, ARefusedExpenseKeepsTheSheetWithTheServersMessage) {
  server.on("POST", kPettyExpensesPath,
            Reply::error(422, QStringLiteral("Amount exceeds the petty cash limit")));
  PettyCashDialog* dialog = openPetty();
  confirm(dialog, u"90000"_s, u"Taxi"_s);
  ASSERT_TRUE(waitForMessage());
  // The server's text is shown without a prefix, unlike an HTTP error in the discount and payout
  // dialogs.
  EXPECT_EQ(messages->texts(), QStringList{u"Amount exceeds the petty cash limit"_s});
  EXPECT_EQ(messages->last().background, QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(openSheet<PettyCashDialog>(), dialog);
  // What was typed survives the refusal, so the user can correct the amount and confirm again.
  EXPECT_EQ(dialog->descriptionField()->text(), u"Taxi"_s);
  EXPECT_FALSE(dialog->actionButton()->isBusy());
  // Being offline queues an expense, but an answer that refuses it must not, or it would be sent
  // again later.
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
