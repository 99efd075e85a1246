// The general journal voucher and the manual journal entry, driven as a
// user would in their sheets against the loopback server.

#include "features/finance/ui/journal_voucher_dialog.h"
#include "features/finance/ui/manual_journal_entry_dialog.h"

#include "finance_screen_fixture.h"

#include "features/finance/state/chart_of_accounts_notifier.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

const QString kVoucherCoaPath = u"/api/finance/coa/"_s;
// Serves both ways: a GET lists the entries and a POST adds a voucher.
const QString kVoucherJournalPath = u"/api/finance/journal-entries/"_s;

// Builds one row of the chart reply. An empty Arabic name is allowed and makes the dialogs fall
// back to the plain name, as "Bank" does.
ServerJson voucherAccountJson(int id, const char* code, const char* name, const char* nameAr) {
  return {{"id", id},
          {"code", code},
          {"name", name},
          {"name_ar", nameAr},
          {"account_type", "ASSET"},
          {"current_balance", "0.00"}};
}

// Common ground for both voucher dialogs: a server that answers the chart, trial balance and
// journal requests and accepts any voucher, a way to open a dialog in its sheet, and readers for
// what was posted and which errors are visible. A test that wants a refusal puts a one-time reply
// in front of the accepting one.
class VoucherDialogsTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
    // The reply is built from the account list as it is now. A test that changes the list
    // afterwards has to register the reply again.
    server.on("GET", kVoucherCoaPath, Reply::success(accounts));
    server.on("GET", u"/api/finance/trial-balance/"_s, Reply::success(ServerJson::array()));
    server.on("GET", u"/api/finance/journal-entries/"_s, Reply::success(ServerJson::array()));
    server.on("POST", kVoucherJournalPath,
              Reply::success({{"id", 31}, {"entry_number", "JV-0031"}, {"memo", "Posted"}}));
  }

  // Waits until the accounts are in the ledger state, so a dialog opened next finds them at once.
  void loadChart() { test::await(ledgerState().loadAccounts()); }

  // Opens the dialog in a bottom sheet over the fixture's window and lets pending events run, so
  // that the caller gets it back already on show. The type is kept, which spares the tests a cast.
  template <typename D>
  D* present(D* dialog) {
    SheetOptions options;
    options.transparent = true;
    BottomSheet::open(&window, dialog, options);
    QCoreApplication::processEvents();
    return dialog;
  }

  // The bodies of the vouchers the server received, without their offline ids.
  std::vector<ServerJson> postedVouchers() {
    // The offline id is taken out so that a test can compare a whole body with one literal. Any
    // extra or missing field then fails the comparison.
    std::vector<ServerJson> bodies;
    for (const auto& request : server.received("POST", kVoucherJournalPath)) {
      ServerJson body = request.json();
      body.erase("offline_id");
      bodies.push_back(body);
    }
    return bodies;
  }

  // Gives the error text only while its label is showing. An empty result means that there is no
  // visible error, but also that no label has that name, so a misspelt name would look like a
  // valid field.
  static QString errorUnder(QWidget* card, const QString& name) {
    auto* label = card->findChild<QLabel*>(name);
    return label && label->isVisibleTo(card) ? label->text() : QString();
  }

  // Tests choose accounts by their position in this list: index 0 is id 11, index 1 is id 12 and
  // index 2 is id 13. Changing the order changes the ids expected in the posted vouchers.
  ServerJson accounts = ServerJson::array({
      voucherAccountJson(11, "1010", "Cash Till", "النقدية بالصندوق"),
      voucherAccountJson(12, "1020", "Bank", ""),
      voucherAccountJson(13, "4010", "Consultation Revenue", "إيرادات الاستشارات"),
  });
};

// --- the general journal voucher ----------------------------------------------

class JournalVoucherDialogTest : public VoucherDialogsTest {
 protected:
  // Loads the chart before the dialog is made, so its account lists are filled from the start.
  JournalVoucherDialog* openVoucher() {
    loadChart();
    return present(new JournalVoucherDialog(ledgerState(), false));
  }

  // Fetches the card anew on each call. Adding or deleting a line builds the cards again, so a
  // pointer to one must not be kept across such a step. An index past the end throws.
  static QWidget* card(JournalVoucherDialog* dialog, int index) {
    return dialog->lineCards().at(static_cast<std::size_t>(index));
  }
  // The account is a position in the list, not an id. The amount is typed key by key after
  // clearing, so that it replaces the old text and reaches the dialog as a user's edits would.
  static void fillLine(JournalVoucherDialog* dialog, int index, int account,
                       const QString& amount) {
    QWidget* line = card(dialog, index);
    line->findChild<QComboBox*>(u"jvLineAccount"_s)->setCurrentIndex(account);
    auto* field = line->findChild<QLineEdit*>(u"jvLineAmount"_s);
    field->clear();
    QTest::keyClicks(field, amount);
  }
  static QString totals(JournalVoucherDialog* dialog) {
    return labelText(dialog, u"jvTotalDebits"_s) + u" / "_s +
           labelText(dialog, u"jvTotalCredits"_s);
  }
  // Reads the icon's name from a property on the label, which spares the test from comparing
  // pixels.
  static QString balanceIcon(JournalVoucherDialog* dialog) {
    return dialog->findChild<QLabel*>(u"jvBalanceIcon"_s)->property("iconName").toString();
  }
  // Counts the delete buttons a user could see. Visibility is asked relative to the dialog, so a
  // button that exists but is hidden does not count.
  static int deleteIcons(JournalVoucherDialog* dialog) {
    int shown = 0;
    for (QWidget* line : dialog->lineCards()) {
      if (auto* remove = line->findChild<QToolButton*>(u"jvLineDelete"_s)) {
        shown += remove->isVisibleTo(dialog) ? 1 : 0;
      }
    }
    return shown;
  }
};

TEST_F(JournalVoucherDialogTest, StartsWithADebitAndACreditAndLinesComeAndGo) {
  JournalVoucherDialog* dialog = openVoucher();
  // An ASSERT, because the cards are indexed right after it.
  ASSERT_EQ(dialog->lineCards().size(), 2u);
  EXPECT_TRUE(card(dialog, 0)->findChild<QPushButton*>(u"jvLineDebit"_s)->isChecked());
  EXPECT_TRUE(card(dialog, 1)->findChild<QPushButton*>(u"jvLineCredit"_s)->isChecked());
  EXPECT_EQ(totals(dialog), u"Debits: 0.00 YER / Credits: 0.00 YER"_s);
  // Both sides are zero and so equal, yet an empty voucher does not count as balanced.
  EXPECT_EQ(balanceIcon(dialog), u"cancel"_s);
  EXPECT_EQ(dialog->findChild<QLabel*>(u"jvBalanceIcon"_s)->property("iconColour").value<QColor>(),
            QColor(0xD6, 0x3B, 0x3B));
  // A voucher keeps at least two lines, so with two there is nothing to delete.
  EXPECT_EQ(deleteIcons(dialog), 0);
  // The items name the account by code and its Arabic name, else its name.
  auto* accountsList = card(dialog, 0)->findChild<QComboBox*>(u"jvLineAccount"_s);
  ASSERT_EQ(accountsList->count(), 3);
  EXPECT_EQ(accountsList->itemText(0), u"[1010] النقدية بالصندوق"_s);
  EXPECT_EQ(accountsList->itemText(1), u"[1020] Bank"_s);
  // No account is preselected here, unlike in the manual entry; the user has to choose one on each
  // line.
  EXPECT_EQ(accountsList->currentIndex(), -1);

  // What was typed survives the cards being built again.
  fillLine(dialog, 0, 1, u"40"_s);
  QTest::mouseClick(dialog->addLineButton(), Qt::LeftButton);
  ASSERT_EQ(dialog->lineCards().size(), 3u);
  // With a third line, every line may be deleted, not just the added one.
  EXPECT_EQ(deleteIcons(dialog), 3);
  EXPECT_TRUE(dialog->lines().back().isDebit);
  EXPECT_TRUE(card(dialog, 2)->findChild<QPushButton*>(u"jvLineDebit"_s)->isChecked());
  EXPECT_EQ(card(dialog, 0)->findChild<QLineEdit*>(u"jvLineAmount"_s)->text(), u"40"_s);
  EXPECT_EQ(card(dialog, 0)->findChild<QComboBox*>(u"jvLineAccount"_s)->currentIndex(), 1);

  // Deleting the first line leaves the credit and the new debit, without icons.
  QTest::mouseClick(card(dialog, 0)->findChild<QToolButton*>(u"jvLineDelete"_s), Qt::LeftButton);
  // Lets whatever the click queued run before the cards are read again.
  QCoreApplication::processEvents();
  ASSERT_EQ(dialog->lineCards().size(), 2u);
  EXPECT_FALSE(dialog->lines()[0].isDebit);
  EXPECT_TRUE(dialog->lines()[1].isDebit);
  EXPECT_EQ(deleteIcons(dialog), 0);
  // The 40 typed earlier belonged to the deleted line and has left the totals with it.
  EXPECT_EQ(totals(dialog), u"Debits: 0.00 YER / Credits: 0.00 YER"_s);
}

TEST_F(JournalVoucherDialogTest, TotalsBalanceWithinACentAndAboveZero) {
  struct Case {
    QString debit, credit, totals;
    bool balanced;
  };
  // A gap of 0.005 still balances, although the credit is shown rounded up to 1000.01; a gap of
  // 0.02 does not. Equal zeros are refused. Text such as "12abc" counts as nothing at all rather
  // than as 12, which leaves 0.00 against 12.00.
  const Case cases[] = {
      {u"1000"_s, u"1000.005"_s, u"Debits: 1000.00 YER / Credits: 1000.01 YER"_s, true},
      {u"1000"_s, u"1000.02"_s, u"Debits: 1000.00 YER / Credits: 1000.02 YER"_s, false},
      {u"0"_s, u"0"_s, u"Debits: 0.00 YER / Credits: 0.00 YER"_s, false},
      {u" 250 "_s, u"250"_s, u"Debits: 250.00 YER / Credits: 250.00 YER"_s, true},
      {u"12abc"_s, u"12"_s, u"Debits: 0.00 YER / Credits: 12.00 YER"_s, false},
  };
  JournalVoucherDialog* dialog = openVoucher();
  // All cases use one dialog, so the icon also has to change back and forth between the two
  // states.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debit.toStdString() + " / " + c.credit.toStdString());
    fillLine(dialog, 0, 0, c.debit);
    fillLine(dialog, 1, 1, c.credit);
    EXPECT_EQ(totals(dialog), c.totals);
    EXPECT_EQ(dialog->isBalanced(), c.balanced);
    EXPECT_EQ(balanceIcon(dialog), c.balanced ? u"check_circle"_s : u"cancel"_s);
  }
  // Turning the credit into a debit moves its amount across at once.
  QTest::mouseClick(card(dialog, 1)->findChild<QPushButton*>(u"jvLineDebit"_s), Qt::LeftButton);
  // The last case left "12abc" on the first line and 12 on the second, so the debits become 0 + 12
  // and no credit is left.
  EXPECT_EQ(totals(dialog), u"Debits: 12.00 YER / Credits: 0.00 YER"_s);
}

TEST_F(JournalVoucherDialogTest, FieldsAndBalanceAreCheckedBeforeAnythingIsPosted) {
  JournalVoucherDialog* dialog = openVoucher();
  QTest::keyClicks(dialog->memoField(), u"Rent"_s);
  fillLine(dialog, 0, 0, u"100"_s);
  // Only the amount of the second line is filled. Its account stays unchosen, so one press must
  // bring up both errors on that card and none on the first.
  card(dialog, 1)->findChild<QLineEdit*>(u"jvLineAmount"_s)->setText(u"abc"_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  EXPECT_EQ(errorUnder(card(dialog, 0), u"jvLineAccountError"_s), QString());
  EXPECT_EQ(errorUnder(card(dialog, 1), u"jvLineAccountError"_s), u"Required"_s);
  EXPECT_EQ(errorUnder(card(dialog, 1), u"jvLineAmountError"_s), u"Enter valid amount"_s);
  // Field errors stop the press before the balance is looked at, so no message is shown for the
  // voucher as a whole.
  EXPECT_TRUE(messages->texts().isEmpty());

  // Valid lines that do not balance.
  fillLine(dialog, 1, 2, u"90"_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  EXPECT_EQ(errorUnder(card(dialog, 1), u"jvLineAccountError"_s), QString());
  // Every field is valid now, but 100 against 90 does not balance, and that is told in the message
  // bar instead of under a field.
  EXPECT_EQ(messages->texts(),
            QStringList{u"Unbalanced voucher: Total Debits must equal Total Credits."_s});
  EXPECT_EQ(messages->last().background, QColor(0xD6, 0x3B, 0x3B));

  // A memo of blanks is no memo.
  fillLine(dialog, 1, 2, u"100"_s);
  // The lines now balance at 100 each, so the memo is the only thing left to refuse.
  dialog->memoField()->setText(u"   "_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  EXPECT_EQ(labelText(dialog, u"jvMemoError"_s), u"Required"_s);
  // Gives a request sent by mistake the chance to go out before the test checks that none arrived.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", kVoucherJournalPath).isEmpty());
  EXPECT_EQ(openSheet<JournalVoucherDialog>(), dialog);
}

TEST_F(JournalVoucherDialogTest, PostedVoucherCarriesTodayNumbersAndTheMemoOnEveryLine) {
  JournalVoucherDialog* dialog = openVoucher();
  QTest::keyClicks(dialog->memoField(), u"  Bank deposit  "_s);
  // The two amounts are written differently, with blanks and with decimals, but both must be
  // posted as the number 250.
  fillLine(dialog, 0, 1, u" 250 "_s);
  fillLine(dialog, 1, 0, u"250.00"_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  // Looked at straight after the click, before the event loop can deliver the server's reply.
  EXPECT_TRUE(dialog->actionButton()->isBusy());
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  // By the time the message appears the sheet is already gone; a refused voucher would still be
  // open.
  EXPECT_FALSE(openSheet<JournalVoucherDialog>());
  EXPECT_EQ(messages->texts(),
            QStringList{u"Journal Voucher posted and sealed in General Ledger!"_s});
  EXPECT_EQ(messages->last().background, QColor(0x16, 0xC6, 0x0C));
  const std::vector<ServerJson> posted = postedVouchers();
  ASSERT_EQ(posted.size(), 1u);
  // List positions 1 and 0 become ids 12 and 11. Each line carries both amounts, with zero on the
  // side it does not use, and the trimmed memo as its description.
  EXPECT_EQ(posted[0],
            (ServerJson{{"memo", "Bank deposit"},
                        {"date", todayOnThisMachine().toString(u"yyyy-MM-dd"_s).toStdString()},
                        {"lines",
                         {{{"account_id", 12},
                           {"debit_amount", 250.0},
                           {"credit_amount", 0.0},
                           {"description", "Bank deposit"}},
                          {{"account_id", 11},
                           {"debit_amount", 0.0},
                           {"credit_amount", 250.0},
                           {"description", "Bank deposit"}}}}}));
}

TEST_F(JournalVoucherDialogTest, RefusedVoucherStaysWithItsLinesAndQueuedOneSaysItIsKept) {
  JournalVoucherDialog* dialog = openVoucher();
  QTest::keyClicks(dialog->memoField(), u"Closing"_s);
  fillLine(dialog, 0, 0, u"75"_s);
  fillLine(dialog, 1, 2, u"75"_s);
  // Refuses one voucher only; the accepting reply from the set-up stays in place behind it.
  server.once("POST", kVoucherJournalPath, Reply::error(400, "Account 4010 is closed"));
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Account 4010 is closed"_s});
  EXPECT_EQ(messages->last().background, QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(openSheet<JournalVoucherDialog>(), dialog);
  // The button has to come back to life, or the user could not correct the voucher and press
  // again.
  EXPECT_FALSE(dialog->actionButton()->isBusy());
  EXPECT_TRUE(dialog->actionButton()->isEnabled());
  EXPECT_EQ(dialog->memoField()->text(), u"Closing"_s);
  EXPECT_EQ(dialog->lines()[1].amountText, u"75"_s);

  // Unreachable: the voucher waits in the outbox, and the dialog says so.
  messages->clear();
  // The same dialog is pressed again without retyping, so the queued voucher is made from the
  // fields that the refusal left in place.
  offline = true;
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_FALSE(openSheet<JournalVoucherDialog>());
  // A queued voucher closes the sheet and uses the success colour, but its text differs from the
  // one for a voucher the server has posted.
  EXPECT_EQ(messages->texts(), QStringList{voucher_texts::kept.en});
  EXPECT_EQ(messages->last().background, QColor(0x16, 0xC6, 0x0C));
  ASSERT_EQ(outbox->writes.size(), 1u);
  // The outbox holds the endpoint without the "/api/" prefix that the server's paths have.
  EXPECT_EQ(outbox->writes[0].endpoint, "finance/journal-entries/");
  EXPECT_EQ(outbox->writes[0].payload["memo"], "Closing");
}

// --- the manual journal entry -----------------------------------------------------

class ManualJournalEntryDialogTest : public VoucherDialogsTest {
 protected:
  // For the usual case of a chart that is already loaded. The test about waiting for the chart
  // opens the dialog without this.
  ManualJournalEntryDialog* openEntry() {
    loadChart();
    return present(new ManualJournalEntryDialog(ledgerState(), false));
  }
  // Sets the texts directly, replacing what was there, so it can be called again for each case
  // without clearing.
  static void fill(ManualJournalEntryDialog* dialog, const QString& memo, const QString& amount) {
    dialog->memoField()->setText(memo);
    dialog->amountField()->setText(amount);
  }
  bool postEnabled(ManualJournalEntryDialog* dialog) { return dialog->actionButton()->isEnabled(); }
};

TEST_F(ManualJournalEntryDialogTest, PostsADebitLegAndACreditLegOfTheMemo) {
  ManualJournalEntryDialog* dialog = openEntry();
  // The first two accounts until the user picks.
  EXPECT_EQ(dialog->debitAccounts()->currentText(), u"[1010] النقدية بالصندوق"_s);
  EXPECT_EQ(dialog->creditAccounts()->currentText(), u"[1020] Bank"_s);
  // Position 2 is account 13. The debit side keeps its default, position 0, which is account 11.
  dialog->creditAccounts()->setCurrentIndex(2);
  fill(dialog, u" Consultation takings "_s, u" 1500.5 "_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Balanced Journal Voucher posted!"_s});
  EXPECT_EQ(messages->last().background, QColor(0x16, 0xC6, 0x0C));
  EXPECT_FALSE(openSheet<ManualJournalEntryDialog>());
  const std::vector<ServerJson> posted = postedVouchers();
  ASSERT_EQ(posted.size(), 1u);
  // One amount makes both legs, so the entry balances by construction. The whole body is compared,
  // which also fixes that no date is sent here, unlike in the general voucher.
  EXPECT_EQ(posted[0], (ServerJson{{"memo", "Consultation takings"},
                                   {"lines",
                                    {{{"account_id", 11},
                                      {"debit_amount", 1500.5},
                                      {"credit_amount", 0.0},
                                      {"description", "Debit Leg: Consultation takings"}},
                                     {{"account_id", 13},
                                      {"debit_amount", 0.0},
                                      {"credit_amount", 1500.5},
                                      {"description", "Credit Leg: Consultation takings"}}}}}));
}

TEST_F(ManualJournalEntryDialogTest, ABlankMemoOrAnAmountNotAboveZeroIsRefusedWithFieldsKept) {
  ManualJournalEntryDialog* dialog = openEntry();
  // Zero, a negative number and plain text fail on the amount; the last pair has a good amount and
  // fails on its blank memo. All four get the same message.
  const std::pair<QString, QString> entries[] = {
      {u"Rent"_s, u"0"_s}, {u"Rent"_s, u"-5"_s}, {u"Rent"_s, u"abc"_s}, {u"   "_s, u"100"_s}};
  for (const auto& [memo, amount] : entries) {
    // Cleared in each round, so the message found afterwards belongs to this press.
    messages->clear();
    fill(dialog, memo, amount);
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    EXPECT_EQ(messages->texts(), QStringList{u"Please enter a valid memo and non-zero amount."_s})
        << amount.toStdString();
    // The refused text stays as typed, so the user can correct it.
    EXPECT_EQ(dialog->amountField()->text(), amount);
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", kVoucherJournalPath).isEmpty());
  EXPECT_EQ(openSheet<ManualJournalEntryDialog>(), dialog);
}

TEST_F(ManualJournalEntryDialogTest, PostingWaitsForTheChartAndPicksSurviveItsReloads) {
  // Opened before the chart has loaded: nothing to post to yet, and the
  // dialog asks for the chart itself.
  auto* dialog = present(new ManualJournalEntryDialog(ledgerState(), false));
  // Nothing has been awaited since the dialog opened, so the chart cannot have arrived yet.
  EXPECT_FALSE(dialog->debitAccountId());
  EXPECT_FALSE(postEnabled(dialog));
  // The label is looked up once and read through the whole test, so reloads of the chart must keep
  // the same label.
  const auto* hint = dialog->findChild<QLabel*>(u"mjeHint"_s);
  EXPECT_TRUE(hint->isVisibleTo(dialog));
  fill(dialog, u"Rent"_s, u"100"_s);
  // The fields are valid, so only the disabled button keeps this press from posting.
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  // The test never loads the chart itself up to here, so an account can only appear if the dialog
  // asked for it.
  ASSERT_TRUE(test::waitUntil([&] { return dialog->debitAccountId().has_value(); }));
  EXPECT_TRUE(server.received("POST", kVoucherJournalPath).isEmpty());
  EXPECT_EQ(dialog->debitAccountId(), 11);
  EXPECT_EQ(dialog->creditAccountId(), 12);
  EXPECT_FALSE(hint->isVisibleTo(dialog));
  EXPECT_TRUE(postEnabled(dialog));

  // The user's picks stay through a reload, even when the chart changes order.
  dialog->debitAccounts()->setCurrentIndex(2);
  // The debit pick is now account 13 at position 2 and the credit pick account 11 at position 0,
  // the reverse of what the reordered chart will hold.
  dialog->creditAccounts()->setCurrentIndex(0);
  server.on("GET", kVoucherCoaPath,
            Reply::success({accounts[2], accounts[1], accounts[0],
                            voucherAccountJson(14, "5010", "Rent Expense", "")}));
  loadChart();
  // Picks are kept by account id. After the reload account 13 is at position 0 and account 11 at
  // position 2, so picks kept by position would have swapped the two legs.
  EXPECT_EQ(dialog->debitAccountId(), 13);
  EXPECT_EQ(dialog->creditAccountId(), 11);
  EXPECT_EQ(dialog->debitAccounts()->currentText(), u"[4010] إيرادات الاستشارات"_s);

  // A picked account that leaves the chart is unchosen: nothing posts to it.
  server.on("GET", kVoucherCoaPath, Reply::success({accounts[0], accounts[1]}));
  loadChart();
  // Account 13 is gone from the chart. The dialog must not fall back to the first account as it
  // does on opening, since the user would then post to an account nobody picked.
  EXPECT_FALSE(dialog->debitAccountId());
  EXPECT_EQ(dialog->debitAccounts()->currentIndex(), -1);
  // The credit pick, account 11, is still in the chart; one missing side is enough to block
  // posting.
  EXPECT_FALSE(postEnabled(dialog));
  EXPECT_EQ(hint->text(), u"Choose the debit and the credit account."_s);
}

TEST_F(ManualJournalEntryDialogTest, OneAccountIsBothLegs) {
  // The list is replaced and its reply registered again, because the one from the set-up was built
  // from the three accounts.
  accounts = ServerJson::array({voucherAccountJson(11, "1010", "Cash Till", "")});
  server.on("GET", kVoucherCoaPath, Reply::success(accounts));
  ManualJournalEntryDialog* dialog = openEntry();
  EXPECT_EQ(dialog->debitAccountId(), 11);
  // The credit side starts on the second account where there is one, and otherwise on the first.
  EXPECT_EQ(dialog->creditAccountId(), 11);
  fill(dialog, u"Count"_s, u"10"_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  const std::vector<ServerJson> posted = postedVouchers();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["lines"][0]["account_id"], 11);
  EXPECT_EQ(posted[0]["lines"][1]["account_id"], 11);
}

TEST_F(ManualJournalEntryDialogTest, RefusedEntryStaysAndQueuedOneSaysItIsKept) {
  ManualJournalEntryDialog* dialog = openEntry();
  fill(dialog, u"Transfer"_s, u"300"_s);
  // The delay holds the first post open long enough for the second press to fall within it.
  server.once("POST", kVoucherJournalPath,
              Reply::error(400, "Posting period closed").after(std::chrono::milliseconds(100)));
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  // Busy while the ledger posts: a second press sends nothing more.
  EXPECT_TRUE(dialog->actionButton()->isBusy());
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Posting period closed"_s});
  EXPECT_EQ(messages->last().background, QColor(0xD6, 0x3B, 0x3B));
  // Counted after the reply has come, so a second post from the extra press would show up here.
  EXPECT_EQ(server.received("POST", kVoucherJournalPath).size(), 1);
  EXPECT_EQ(openSheet<ManualJournalEntryDialog>(), dialog);
  EXPECT_EQ(dialog->memoField()->text(), u"Transfer"_s);
  // The refusal ends the busy state and keeps the fields, which the offline press below then sends
  // unchanged.
  EXPECT_TRUE(postEnabled(dialog));

  messages->clear();
  offline = true;
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{voucher_texts::kept.en});
  EXPECT_FALSE(openSheet<ManualJournalEntryDialog>());
  ASSERT_EQ(outbox->writes.size(), 1u);
  // The queued payload has the same legs and descriptions as one posted online.
  EXPECT_EQ(outbox->writes[0].payload["lines"][0]["description"], "Debit Leg: Transfer");
}

}  // namespace
}  // namespace hc
