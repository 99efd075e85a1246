// The cashier's online-only dialogs (the ad-hoc charge, the advance deposit
// and the till-to-safe drop) driven as a user would in their sheets, and the
// safe drop's action, against the loopback server and a recording receipt
// printer.

#include "features/finance/state/safe_drop_action.h"
#include "features/finance/ui/ad_hoc_charge_dialog.h"
#include "features/finance/ui/advance_deposit_dialog.h"
#include "features/finance/ui/safe_drop_dialog.h"

#include "finance_screen_fixture.h"

#include "core/print/thermal_printer_service.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "support/recording_printer_channel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Exercises three cashier sheets through their widgets and reads the outcome from four places: the
// POST bodies the loopback server received, the messages shown, the printer's recorded calls and
// whether the sheet is still open. A booked write closes its sheet and asks the server for the
// shift again, while a refused one leaves the sheet open with its fields. The safe drop is tested
// twice, first as a bare action over recording hooks and then through its dialog. Replies must be
// registered before the press that needs them, and checks wait for the message, which marks the
// end of a submission.
const QString kAdHocPath = u"/api/reception/pos/adhoc-charge/"_s;
const QString kDepositPath = u"/api/finance/quick-advance-deposit/"_s;
const QString kDropPath = u"/api/finance/cash-drawer-drop/"_s;
const QString kCashDeskShiftPath = u"/api/hospital/cashier/shifts/"_s;

class CashDeskTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
    // The printer service is one shared instance, so it is swapped for one that writes to the
    // recording channel. Receipts then end up in `printer->calls`, where `printed()` finds them.
    ThermalPrinterService::setInstance(
        std::make_unique<ThermalPrinterService>(printer, [] { return u"https://h.example"_s; }));
    // Booked writes trigger these reloads, so they are answered here for the tests below. The
    // shift reply carries no shift, which is why the till reads 0 until a test serves one.
    server.on("GET", kCashDeskShiftPath, Reply::success(ServerJson()));
    server.on("GET", u"/api/finance/coa/"_s, Reply::success(ServerJson::array()));
    server.on("GET", u"/api/finance/trial-balance/"_s, Reply::success(ServerJson::array()));
    server.on("GET", u"/api/finance/journal-entries/"_s, Reply::success(ServerJson::array()));
  }
  void TearDown() override {
    // The shared instance would otherwise outlive the test and keep its recording channel, so it
    // is cleared before the base fixture goes down.
    ThermalPrinterService::setInstance(nullptr);
    FinanceScreenFixture::TearDown();
  }

  // The fixture's `client` keeps ownership, so the deleter does nothing; a normal one would delete
  // the client twice. Pointers from here must not be used once the fixture is gone.
  std::shared_ptr<ApiClient> sharedClient() {
    return std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {});
  }
  // Opens the dialog as a sheet over the fixture's window and runs the events already queued, so
  // that clicks and key presses meet a sheet that has been shown. The pointer comes back with its
  // own type for access to the fields.
  template <typename D>
  D* present(D* dialog) {
    SheetOptions options;
    options.transparent = true;
    BottomSheet::open(&window, dialog, options);
    QCoreApplication::processEvents();
    return dialog;
  }
  // Takes the newest POST, so a test that submits twice reads its second body. With no request at
  // all it gives null JSON, and the comparison fails instead of reading from an empty list.
  ServerJson lastBody(const QString& path) {
    const auto requests = server.received("POST", path);
    return requests.isEmpty() ? ServerJson() : requests.back().json();
  }
  // One call per line; the receipt number test depends on the line ends for its `$` match.
  QString printed() const { return printer->calls.join(u'\n'); }

  std::shared_ptr<test::RecordingPrinterChannel> printer =
      std::make_shared<test::RecordingPrinterChannel>();
  // Being a member of the derived fixture, it is destroyed before the base's `ledger` and
  // `finance`, which it is built on.
  CashierShiftsNotifier shifts{ledger, finance};
};

// --- the ad-hoc charge ---------------------------------------------------------------

class AdHocChargeDialogTest : public CashDeskTest {
 protected:
  // Passing `false` selects the English texts. The ledger state is handed over as well because a
  // booked charge reloads the accounts, not just the shift.
  AdHocChargeDialog* openCharge() {
    return present(new AdHocChargeDialog(false, sharedClient(), &shifts, &ledgerState()));
  }
  void collect(AdHocChargeDialog* dialog) {
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  }
};

TEST_F(AdHocChargeDialogTest, PresetsFillTheFieldsAndIncompleteChargesSendNothing) {
  AdHocChargeDialog* dialog = openCharge();
  ASSERT_EQ(AdHocChargeDialog::servicePresets().size(), 6u);
  // Text is typed first to show that a preset replaces what the field holds rather than adding to
  // it.
  QTest::keyClicks(dialog->serviceField(), u"Typed"_s);
  QTest::mouseClick(dialog->presetChip(3), Qt::LeftButton);
  EXPECT_EQ(dialog->serviceField()->text(), u"تقرير طبي معتمد / Medical Report"_s);
  EXPECT_EQ(dialog->amountField()->text(), u"10000"_s);

  QTest::keyClicks(dialog->patientField(), u"P-1"_s);
  // Qt's number parsing accepts "inf", so a test for above zero alone would let it through. The
  // amounts are put in with `setText`, which no input validator can hold back.
  for (const QString& amount : {u"0"_s, u"-5"_s, u"abc"_s, u"inf"_s}) {
    dialog->amountField()->setText(amount);
    collect(dialog);
  }
  // The amount is valid now, so the blank patient alone causes this refusal. With the four amounts
  // above that makes the five messages expected below.
  dialog->amountField()->setText(u"100"_s);
  dialog->patientField()->setText(u"   "_s);
  collect(dialog);
  QCoreApplication::processEvents();
  EXPECT_EQ(messages->texts(), QStringList(5, u"Please fill all required fields."_s));
  EXPECT_TRUE(server.received("POST", kAdHocPath).isEmpty());
  EXPECT_EQ(openSheet<AdHocChargeDialog>(), dialog);
}

TEST_F(AdHocChargeDialogTest, BookedChargePrintsItsReceiptReloadsAndCloses) {
  // The revenue id becomes the receipt number, so 42 must print as ADH-42.
  server.on("POST", kAdHocPath, Reply::json(200, {{"status", "success"}, {"revenue_id", 42}}));
  AdHocChargeDialog* dialog = openCharge();
  QTest::mouseClick(dialog->presetChip(0), Qt::LeftButton);
  // The spaces around the id are there to be trimmed: the body below must hold "P-77".
  QTest::keyClicks(dialog->patientField(), u"  P-77 "_s);
  collect(dialog);
  EXPECT_TRUE(dialog->actionButton()->isBusy());
  // The message is the end signal. The sheet, the body and the receipt are checked without another
  // wait, so the dialog must have finished with them by the time it appears.
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(),
            QStringList{u"✅ Collected 3000.0 YER for \"تضميد جروح / Wound Dressing\"!"_s});
  EXPECT_EQ(messages->last().background, QColor(0x16, 0xC6, 0x0C));
  EXPECT_FALSE(openSheet<AdHocChargeDialog>());
  // No payment method was chosen, so this also fixes the default: the first entry, sent as 1010.
  EXPECT_EQ(lastBody(kAdHocPath), (ServerJson{{"patient_id", "P-77"},
                                              {"service_name", "تضميد جروح / Wound Dressing"},
                                              {"amount", 3000.0},
                                              {"payment_method_code", "1010"}}));
  EXPECT_TRUE(printed().contains(u"Receipt No: ADH-42"_s));
  // The receipt names a walk-in patient and does not repeat the typed id.
  EXPECT_TRUE(printed().contains(u"Patient: Walk-in Patient"_s));
  // The drawer and the ledger reload.
  ASSERT_TRUE(test::waitUntil([&] {
    // The reloads may still be running when the message shows, hence a second wait. Both requests
    // are needed, since the shift and the accounts come from different notifiers.
    return !server.received("GET", kCashDeskShiftPath).isEmpty() &&
           !server.received("GET", u"/api/finance/coa/"_s).isEmpty();
  }));

  // By bank, without a revenue id, and with the printer away: the receipt
  // number is the clock's, and the charge still closes as booked.
  server.on("POST", kAdHocPath, Reply::json(200, {{"status", "success"}}));
  printer->connected = false;
  // The first charge's receipt is still recorded; without clearing it the empty check at the end
  // could not hold.
  printer->calls.clear();
  messages->clear();
  dialog = openCharge();
  QTest::keyClicks(dialog->patientField(), u"P-78"_s);
  QTest::keyClicks(dialog->serviceField(), u"Suture removal"_s);
  QTest::keyClicks(dialog->amountField(), u"2500"_s);
  // The second payment method must go out as 1020.
  dialog->paymentList()->setCurrentIndex(1);
  collect(dialog);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Collected 2500.0 YER for \"Suture removal\"!"_s});
  EXPECT_EQ(lastBody(kAdHocPath)["payment_method_code"], "1020");
  // Together these show that printing was tried and stopped at the connection check, rather than
  // left out.
  EXPECT_GT(printer->connectionChecks, 0);
  EXPECT_TRUE(printer->calls.isEmpty());
}

TEST_F(AdHocChargeDialogTest, ReceiptNumberFallsBackToTheMillisecondClock) {
  server.on("POST", kAdHocPath, Reply::json(200, {{"status", "success"}}));
  AdHocChargeDialog* dialog = openCharge();
  QTest::mouseClick(dialog->presetChip(1), Qt::LeftButton);
  QTest::keyClicks(dialog->patientField(), u"P-9"_s);
  collect(dialog);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  // Milliseconds since 1970 have 13 digits from 2001 until 2286, for example 1700000000000. A
  // clock in seconds would give 10 digits and fail the match.
  EXPECT_TRUE(QRegularExpression(u"Receipt No: ADH-\\d{13}$"_s, QRegularExpression::MultilineOption)
                  .match(printed())
                  .hasMatch())
      << printed().toStdString();
}

// --- refusals of both dialogs ---------------------------------------------------------

TEST_F(CashDeskTest, ARefusedChargeOrDepositKeepsTheSheetAndShowsTheServersMessage) {
  // The two replies refuse in different ways: the charge gets HTTP 200 with an error status in its
  // body, the deposit gets HTTP 400. Both must reach the cashier as a message, each with its own
  // prefix.
  server.on("POST", kAdHocPath,
            Reply::json(200, {{"status", "error"}, {"message", "Till locked"}}));
  server.on("POST", kDepositPath, Reply::error(400, "Patient file closed"));
  auto* charge = present(new AdHocChargeDialog(false, sharedClient(), &shifts, &ledgerState()));
  QTest::mouseClick(charge->presetChip(2), Qt::LeftButton);
  QTest::keyClicks(charge->patientField(), u"P-5"_s);
  QTest::mouseClick(charge->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Charge Failed: Till locked"_s});
  EXPECT_EQ(messages->last().background, QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(openSheet<AdHocChargeDialog>(), charge);
  // The typed patient stays and the button works again, so the cashier can retry without filling
  // in the sheet anew.
  EXPECT_EQ(charge->patientField()->text(), u"P-5"_s);
  EXPECT_TRUE(charge->actionButton()->isEnabled());
  // The charge sheet is taken away and its closing events run before the deposit sheet opens over
  // the same window.
  BottomSheet::dismissOf(charge);
  QCoreApplication::processEvents();

  messages->clear();
  auto* deposit = present(new AdvanceDepositDialog(false, sharedClient(), &shifts));
  // Only the patient is typed, as the deposit sheet opens with an amount of 50000 already in
  // place.
  QTest::keyClicks(deposit->patientField(), u"P-5"_s);
  QTest::mouseClick(deposit->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Deposit Failed: Patient file closed"_s});
  EXPECT_EQ(openSheet<AdvanceDepositDialog>(), deposit);
  EXPECT_TRUE(printer->calls.isEmpty());
  // These writes are online-only: a refusal must not leave a copy in the outbox to be sent later.
  EXPECT_TRUE(outbox->writes.empty());
}

// --- the advance deposit --------------------------------------------------------------

class AdvanceDepositDialogTest : public CashDeskTest {
 protected:
  AdvanceDepositDialog* openDeposit() {
    return present(new AdvanceDepositDialog(false, sharedClient(), &shifts));
  }
};

TEST_F(AdvanceDepositDialogTest, WordsFollowTheAmountAndOnlyAFiniteAmountAboveZeroGoes) {
  server.on("POST", kDepositPath, Reply::success({{"receipt_number", "DEP-301"}}));
  AdvanceDepositDialog* dialog = openDeposit();
  EXPECT_EQ(dialog->amountField()->text(), u"50000"_s);
  EXPECT_EQ(dialog->wordsText(), u"فقط 50 ألفاً ريال يمني لا غير"_s);
  const QString zero = u"صفر ريال يمني لا غير"_s;
  // The words cover whole rials, so 0.5 reads as zero, the same as text that is no finite number.
  // 2012 checks a thousand joined to a number in the teens.
  const std::pair<QString, QString> words[] = {
      {u"abc"_s, zero},
      {u"inf"_s, zero},
      {u"0.5"_s, zero},
      {u"2012"_s, u"فقط ألفان واثنا عشر ريال يمني لا غير"_s},
  };
  for (const auto& [amount, text] : words) {
    dialog->amountField()->clear();
    QTest::keyClicks(dialog->amountField(), amount);
    EXPECT_EQ(dialog->wordsText(), text) << amount.toStdString();
  }

  // No patient, or an amount that is not finite: refused, nothing sent.
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  // The amount field still holds 2012 from the loop, so the first press was refused for the
  // missing patient. Now the patient is there and the amount is at fault.
  QTest::keyClicks(dialog->patientField(), u"P-12"_s);
  dialog->amountField()->setText(u"inf"_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  EXPECT_EQ(messages->texts(),
            QStringList(2, u"Please provide Patient ID and valid deposit amount."_s));
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", kDepositPath).isEmpty());

  // Half a rial reads as no words, yet it is a deposit.
  dialog->amountField()->setText(u" 0.5 "_s);
  // Spaces around the amount and the notes must be dropped: the body holds 0.5 as a number and the
  // notes without their padding.
  dialog->notesField()->setPlainText(u"  Surgery advance  "_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  // Two refusals are already in the list, so the third message is the one that ends this deposit.
  ASSERT_TRUE(test::waitUntil([&] { return messages->texts().size() == 3; }));
  EXPECT_EQ(lastBody(kDepositPath),
            (ServerJson{{"patient_id", "P-12"}, {"amount", 0.5}, {"notes", "Surgery advance"}}));
}

TEST_F(AdvanceDepositDialogTest, BookedDepositPrintsItsSlipClosesAndReloadsTheShift) {
  // The reply has no receipt number, so the slip must fall back to DEP-00.
  server.on("POST", kDepositPath, Reply::success(ServerJson::object()));
  AdvanceDepositDialog* dialog = openDeposit();
  QTest::keyClicks(dialog->patientField(), u"P-12"_s);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  // Deposits show two decimals, where the charge and the safe drop messages show one.
  EXPECT_EQ(messages->texts(),
            QStringList{u"✅ Advance Deposit of 50000.00 YER credited to Liabilities (2200)!"_s});
  EXPECT_FALSE(openSheet<AdvanceDepositDialog>());
  EXPECT_TRUE(printed().contains(u"Receipt No: DEP-00"_s));
  EXPECT_TRUE(printed().contains(u"Patient: Patient"_s));
  EXPECT_TRUE(printed().contains(u"Hospital Treasury Advance Deposit"_s));
  ASSERT_TRUE(
      test::waitUntil([&] { return !server.received("GET", kCashDeskShiftPath).isEmpty(); }));
}

// --- the safe drop ------------------------------------------------------------------------

class SafeDropActionTest : public CashDeskTest {
 protected:
  // A dialog's hooks over `amount` and `witness`, recording what they were asked.
  SafeDropSheet dialogOf(const QString& amount, const QString& witness) {
    // These hooks stand in for the sheet, so the action runs without any widget. Each one appends
    // to `steps`, which lets a test compare the order of calls as well as the calls themselves.
    SafeDropSheet hooks;
    hooks.dialog = &owner;
    hooks.fieldText = [amount, witness](SafeDropField field) {
      return field == SafeDropField::amount ? amount : witness;
    };
    hooks.setBusy = [this](bool busy) { steps << (busy ? u"busy"_s : u"idle"_s); };
    // The sheet counts as shown throughout, so the action goes on to close it and report.
    hooks.stillShown = [] { return true; };
    hooks.closeSheet = [this] { steps << u"closed"_s; };
    hooks.showMessage = [this](const QString& text, bool success) {
      // The colour word records the success flag, so a right text with the wrong flag still fails.
      steps << (success ? u"green "_s : u"red "_s) + text;
    };
    return hooks;
  }
  void drop(const QString& amount, const QString& witness = u"Main Vault Officer"_s,
            bool arabic = false) {
    // Starts each drop with an empty record, then waits for the action to finish, so callers can
    // check `steps` straight away.
    steps.clear();
    test::await(submitSafeDrop(sharedClient(), &shifts, dialogOf(amount, witness), arabic));
  }

  QObject owner;
  QStringList steps;
};

TEST_F(SafeDropActionTest, DropIsPostedThenTheSheetClosesAndTheShiftReloads) {
  server.on("POST", kDropPath, Reply::success({{"vault_account", "1015"}}));
  drop(u" 5000 "_s);
  EXPECT_EQ(lastBody(kDropPath),
            (ServerJson{{"amount", 5000.0}, {"witness_name", "Main Vault Officer"}}));
  // The order matters: the button is released before the sheet closes, and the message comes last.
  // The account number in the text is taken from the reply.
  EXPECT_EQ(steps,
            (QStringList{u"busy"_s, u"idle"_s, u"closed"_s,
                         u"green ✅ Safe Drop of 5000.0 YER posted to Vault Account (#1015)!"_s}));
  ASSERT_TRUE(
      test::waitUntil([&] { return !server.received("GET", kCashDeskShiftPath).isEmpty(); }));

  drop(u"120"_s, u"  Vault Clerk  "_s);
  EXPECT_EQ(lastBody(kDropPath)["witness_name"], "Vault Clerk");
}

TEST_F(SafeDropActionTest, InvalidAmountsAndRefusalsKeepTheSheet) {
  // An invalid amount is refused before the action turns busy, so the message is the only step.
  // The first call also checks the Arabic wording.
  drop(u"abc"_s, u"Main Vault Officer"_s, true);
  EXPECT_EQ(steps, QStringList{u"red يرجى إدخال مبلغ صحيح للتوريد."_s});
  drop(u"-3"_s);
  EXPECT_EQ(steps, QStringList{u"red Please enter a valid transfer amount."_s});
  EXPECT_TRUE(server.received("POST", kDropPath).isEmpty());

  // `once` serves a single request, so each of the two drops meets its own refusal.
  server.once("POST", kDropPath,
              Reply::json(200, {{"status", "error"}, {"message", "Vault closed"}}));
  drop(u"100"_s);
  EXPECT_EQ(steps, (QStringList{u"busy"_s, u"idle"_s, u"red Vault closed"_s}));
  // With no message in the reply, the action supplies its own text.
  server.once("POST", kDropPath, Reply::json(200, {{"status", "error"}}));
  drop(u"100"_s);
  EXPECT_EQ(steps, (QStringList{u"busy"_s, u"idle"_s, u"red Drop failed."_s}));
  EXPECT_TRUE(server.received("GET", kCashDeskShiftPath).isEmpty());
}

class SafeDropDialogTest : public CashDeskTest {
 protected:
  SafeDropDialog* openDrop() { return present(new SafeDropDialog(false, sharedClient(), &shifts)); }
  // Clears the field first, since typed keys would otherwise be added to the amount already there.
  void execute(SafeDropDialog* dialog, const QString& amount) {
    dialog->amountField()->clear();
    QTest::keyClicks(dialog->amountField(), amount);
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  }
};

TEST_F(SafeDropDialogTest, TheTillFollowsTheShiftsExpectedCash) {
  SafeDropDialog* dialog = openDrop();
  EXPECT_EQ(dialog->tillText(), u"Current Drawer Till: 0 YER"_s);
  EXPECT_EQ(dialog->witnessField()->text(), u"Main Vault Officer"_s);
  // The shift gives one amount as text and the other as a number: 5000.00 + 1234.5 = 6234.5, shown
  // as 6235. The dialog is already open, so its till must follow the notifier's change.
  server.on(
      "GET", kCashDeskShiftPath,
      Reply::success({{"id", 101}, {"starting_cash", "5000.00"}, {"total_collected", 1234.5}}));
  test::await(shifts.loadActiveShift());
  EXPECT_EQ(dialog->tillText(), u"Current Drawer Till: 6235 YER"_s);

  // Built after the shift was loaded, so it must read the current till at once instead of waiting
  // for the next change.
  auto* arabic = present(new SafeDropDialog(true, sharedClient(), &shifts));
  EXPECT_EQ(arabic->tillText(), u"نقدية الصندوق الحالية: 6235 YER"_s);
}

TEST_F(SafeDropDialogTest, OnlyAnAmountAboveZeroIsSentAndABookedDropClosesTheSheet) {
  server.on("POST", kDropPath, Reply::success({{"vault_account", "1015"}}));
  SafeDropDialog* dialog = openDrop();
  for (const QString& amount : {u"0"_s, u"-50"_s, u"abc"_s}) execute(dialog, amount);
  EXPECT_EQ(messages->texts(), QStringList(3, u"Please enter a valid transfer amount."_s));
  EXPECT_EQ(messages->last().background, QColor(0xD6, 0x3B, 0x3B));
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", kDropPath).isEmpty());
  EXPECT_EQ(openSheet<SafeDropDialog>(), dialog);

  // A second press while the drop runs sends nothing more.
  messages->clear();
  execute(dialog, u"0.01"_s);
  EXPECT_TRUE(dialog->actionButton()->isBusy());
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  // Calling the method directly goes round the button, so the guard against a second drop has to
  // hold in the dialog too.
  dialog->submitDrop();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(server.received("POST", kDropPath).size(), 1);
  EXPECT_EQ(lastBody(kDropPath),
            (ServerJson{{"amount", 0.01}, {"witness_name", "Main Vault Officer"}}));
  EXPECT_FALSE(openSheet<SafeDropDialog>());

  messages->clear();
  dialog = openDrop();
  // An emptied witness is sent as an empty string; the default name is not put back.
  dialog->witnessField()->clear();
  execute(dialog, u"5000"_s);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(),
            QStringList{u"✅ Safe Drop of 5000.0 YER posted to Vault Account (#1015)!"_s});
  EXPECT_EQ(messages->last().background, QColor(0x16, 0xC6, 0x0C));
  EXPECT_EQ(lastBody(kDropPath)["witness_name"], "");
  EXPECT_FALSE(openSheet<SafeDropDialog>());
  ASSERT_TRUE(
      test::waitUntil([&] { return !server.received("GET", kCashDeskShiftPath).isEmpty(); }));
}

TEST_F(SafeDropDialogTest, ARefusedDropKeepsTheSheetAndItsFields) {
  server.on("POST", kDropPath, Reply::error(400, "The drawer holds less cash than this drop."));
  SafeDropDialog* dialog = openDrop();
  execute(dialog, u"9000"_s);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  // The server's text is shown as it came, without the prefix that the charge and the deposit add.
  EXPECT_EQ(messages->texts(), QStringList{u"The drawer holds less cash than this drop."_s});
  EXPECT_EQ(messages->last().background, QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(openSheet<SafeDropDialog>(), dialog);
  EXPECT_EQ(dialog->amountField()->text(), u"9000"_s);
  EXPECT_FALSE(dialog->actionButton()->isBusy());
  EXPECT_TRUE(dialog->actionButton()->isEnabled());
  // Nothing was booked, so there is no new till to fetch and nothing to keep for later.
  EXPECT_TRUE(server.received("GET", kCashDeskShiftPath).isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
