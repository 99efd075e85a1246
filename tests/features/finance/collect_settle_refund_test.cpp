// The quick collect over the front desk's notifier, the master settlement
// and the quick refund, driven as a user would in their sheets against the
// loopback server and a recording receipt printer.

#include "features/finance/ui/master_settlement_dialog.h"
#include "features/finance/ui/quick_collect_dialog.h"
#include "features/finance/ui/quick_refund_dialog.h"

#include "finance_screen_fixture.h"

#include "core/print/thermal_printer_service.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "support/recording_printer_channel.h"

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

// The server matches on method and path, so one constant serves both to script a reply and to look
// up what was received. The three billing paths below carry P-7, the patient id the settlement
// tests use by default.
const QString kTasksPath = u"/api/queue/tasks/"_s;
const QString kShiftPath = u"/api/hospital/cashier/shifts/"_s;
const QString kChargesPath = u"/api/hospital/billing/patient/P-7/unbilled-charges/"_s;
const QString kSettlePath = u"/api/hospital/billing/patient/P-7/settle-unbilled/"_s;
const QString kRefundPath = u"/api/finance/quick-refund/"_s;

// Base of the three dialog suites. It puts a recording printer behind the receipt service and
// answers the reloads that follow a payment, so a derived suite scripts only the requests its own
// dialog makes. A later server.on for the same path takes the place of an earlier one, which
// several tests rely on.
class CollectionDialogTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
    // The service is reached through a static instance, so it is replaced here and reset in
    // TearDown; otherwise receipts from a later test would land in this test's recorder. The test
    // shares ownership of the printer channel and can read its calls afterwards.
    ThermalPrinterService::setInstance(
        std::make_unique<ThermalPrinterService>(printer, [] { return u"https://h.example"_s; }));
    server.on(
        "GET", u"/api/queue/live/"_s,
        Reply::success(
            {{"current", ServerJson::array()}, {"waiting", ServerJson::array()}, {"total", 0}}));
    // A null shift stands for a drawer that is not open. The ledger lists below are empty, since
    // the tests check that they are asked for again, not what they contain.
    server.on("GET", kShiftPath, Reply::success(ServerJson()));
    server.on("GET", u"/api/finance/coa/"_s, Reply::success(ServerJson::array()));
    server.on("GET", u"/api/finance/trial-balance/"_s, Reply::success(ServerJson::array()));
    server.on("GET", u"/api/finance/journal-entries/"_s, Reply::success(ServerJson::array()));
  }
  void TearDown() override {
    ThermalPrinterService::setInstance(nullptr);
    FinanceScreenFixture::TearDown();
  }

  // The deleter does nothing because the fixture already owns the client; a normal shared_ptr
  // would delete it a second time. It follows that a dialog given this pointer must be gone before
  // the fixture releases its client.
  std::shared_ptr<ApiClient> sharedClient() {
    return std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {});
  }
  // Hands back the pointer it was given, so a caller can create, open and keep a dialog in one
  // expression with its own type. The events are processed once, but no reply is waited for;
  // callers that need loaded data wait themselves.
  template <typename D>
  D* present(D* dialog) {
    SheetOptions options;
    options.transparent = true;
    BottomSheet::open(&window, dialog, options);
    QCoreApplication::processEvents();
    return dialog;
  }
  // Gives null JSON when nothing was posted, so a missing request fails the comparison in the test
  // instead of crashing on back() of an empty list.
  ServerJson lastBody(const QString& path) {
    const auto requests = server.received("POST", path);
    return requests.isEmpty() ? ServerJson() : requests.back().json();
  }
  // Returns at once if an older message is still recorded. A test with several steps therefore has
  // to clear the messages before each new press, or it would check the previous outcome.
  bool waitForMessage() {
    return test::waitUntil([&] { return !messages->texts().isEmpty(); });
  }
  // The calls are joined with line breaks, so a searched text has to lie within a single printer
  // call; one split over two calls would not be found.
  QString printed() const { return printer->calls.join(u'\n'); }

  std::shared_ptr<test::RecordingPrinterChannel> printer =
      std::make_shared<test::RecordingPrinterChannel>();
  CashierShiftsNotifier shifts{ledger, finance};
};

// --- the quick collect -------------------------------------------------------------

class QuickCollectTest : public CollectionDialogTest {
 protected:
  void SetUp() override {
    CollectionDialogTest::SetUp();
    repository = std::make_shared<ReceptionRepository>(
        ReceptionRepository::Dependencies{.channel = channel()});
    // The desk runs without a live hub: starting it finishes immediately and stopping it does
    // nothing. Its task list then changes through the refreshes that the dialog or the test itself
    // sets off.
    desk = std::make_unique<ReceptionNotifier>(
        ReceptionNotifier::Dependencies{.repository = repository,
                                        .patients = nullptr,
                                        .session = &session,
                                        .startHub = []() -> QCoro::Task<> { co_return; },
                                        .stopHub = [] {}});
  }
  void TearDown() override {
    // The desk holds a plain pointer to the fixture's session, so it goes before the base is torn
    // down.
    desk.reset();
    CollectionDialogTest::TearDown();
  }

  // Changes the server's answer only. The desk and an open dialog keep their old list until the
  // next refresh.
  void serveTasks(const ServerJson& tasks) { server.on("GET", kTasksPath, Reply::success(tasks)); }
  // Opens the dialog and waits until the desk's refresh it starts has put
  // the served tasks in its list (asked for is not yet answered).
  QuickCollectDialog* openCollect(int served) {
    // Counted before the dialog exists, so that only a request made after this point ends the wait
    // below.
    const auto asked = server.received("GET", kTasksPath).size();
    auto* dialog = present(new QuickCollectDialog(false, desk.get()));
    // The answer passes through three places: the server sees the request, the notifier's state
    // takes the tasks, and the combo box is filled from that state. Waiting for the last one keeps
    // choose() from picking an index that is not there yet.
    EXPECT_TRUE(test::waitUntil([&] {
      return server.received("GET", kTasksPath).size() > asked &&
             static_cast<int>(desk->state().pendingTasks.size()) == served &&
             dialog->taskList()->count() == served;
    }));
    return dialog;
  }
  // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so the
  // signal is sent by hand to imitate a real choice.
  void choose(QuickCollectDialog* dialog, int index) {
    dialog->taskList()->setCurrentIndex(index);
    Q_EMIT dialog->taskList()->activated(index);
  }

  // The amount is JSON and not a number, because the server may send either 7500 or "3000.00" and
  // the dialog has to cope with both.
  static ServerJson task(int id, const char* name, const ServerJson& amount) {
    return {{"id", id},
            {"patient_name", name},
            {"task_type", "consultation_fee"},
            {"expected_amount", amount}};
  }

  std::shared_ptr<ReceptionRepository> repository;
  std::unique_ptr<ReceptionNotifier> desk;
};

TEST_F(QuickCollectTest, WithoutPendingTasksOnlyTheEmptyLineShows) {
  serveTasks(ServerJson::array());
  QuickCollectDialog* dialog = openCollect(0);
  EXPECT_TRUE(dialog->showsNoTasks());
  EXPECT_FALSE(dialog->actionButton()->isVisible());
  EXPECT_EQ(labelText(dialog, u"quickCollectEmpty"_s),
            u"No pending bills/tasks found to collect."_s);
}

TEST_F(QuickCollectTest, ChoosingATaskFillsItsAmountAndEnablesTheButton) {
  serveTasks({task(41, "Amal", 7500), task(42, "Badr", "3000.00")});
  QuickCollectDialog* dialog = openCollect(2);
  ASSERT_FALSE(dialog->showsNoTasks());
  ASSERT_EQ(dialog->taskList()->count(), 2);
  // Amounts appear as they were received: the number 7500 gains no decimals and the text "3000.00"
  // keeps its two.
  EXPECT_EQ(dialog->taskList()->itemText(0), u"Amal - consultation_fee (7500 YER)"_s);
  EXPECT_EQ(dialog->taskList()->itemText(1), u"Badr - consultation_fee (3000.00 YER)"_s);
  EXPECT_FALSE(dialog->actionButton()->isEnabled());
  choose(dialog, 0);
  EXPECT_EQ(dialog->amountField()->text(), u"7500"_s);
  EXPECT_TRUE(dialog->actionButton()->isEnabled());

  // An emptied amount does nothing.
  dialog->amountField()->clear();
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", u"/api/queue/tasks/41/resolve/"_s).isEmpty());
  EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(QuickCollectTest, ACollectionReloadsTheDeskPrintsItsReceiptAndCloses) {
  // Task 43 has a blank patient name on purpose; its receipt must fall back to "Walk-in Patient".
  serveTasks({task(41, "Amal", 7500), task(43, "", 2000)});
  server.on("POST", u"/api/queue/tasks/43/resolve/"_s, Reply::success({{"id", 43}}));
  QuickCollectDialog* dialog = openCollect(2);
  choose(dialog, 1);
  dialog->amountField()->setText(u"abc"_s);
  dialog->noteField()->setPlainText(u"  discount agreed  "_s);
  // Swapped after the dialog has loaded both tasks and before the press, so that the reload
  // following the collection finds task 43 gone. Swapped any earlier, there would be no second
  // entry to choose.
  server.on("GET", kTasksPath, Reply::success(ServerJson::array({task(41, "Amal", 7500)})));
  const auto asked = server.received("GET", kTasksPath).size();
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->actionButton()->isBusy());
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(messages->texts(), QStringList{u"Payment collected & logged to drawer!"_s});
  EXPECT_EQ(messages->last().background, QColor(0x16, 0xC6, 0x0C));
  EXPECT_FALSE(openSheet<QuickCollectDialog>());
  // Letters are sent as 0; the desk had reloaded before the sheet closed.
  EXPECT_EQ(lastBody(u"/api/queue/tasks/43/resolve/"_s),
            (ServerJson{{"amount_collected", 0.0}, {"reception_note", "discount agreed"}}));
  EXPECT_GT(server.received("GET", kTasksPath).size(), asked);
  EXPECT_EQ(desk->state().pendingTasks.size(), 1u);
  // The message may come before the receipt, so printing gets a wait of its own.
  ASSERT_TRUE(test::waitUntil([&] { return !printer->calls.isEmpty(); }));
  // The reply holds nothing but the id, and the receipt number is built from it: task 43 becomes
  // INV-43.
  EXPECT_TRUE(printed().contains(u"Receipt No: INV-43"_s)) << printed().toStdString();
  EXPECT_TRUE(printed().contains(u"Patient: Walk-in Patient"_s));
}

TEST_F(QuickCollectTest, ARefusedOrVanishedTaskPrintsNothingAndKeepsTheSheet) {
  serveTasks({task(41, "Amal", 7500), task(42, "Badr", 3000)});
  // The refusal comes with HTTP status 200 and is told only by the "status" field in the body, so
  // a dialog that looked at the HTTP code alone would take it for a payment.
  server.on("POST", u"/api/queue/tasks/41/resolve/"_s,
            Reply::json(200, {{"status", "error"}, {"message", "Invoice locked"}}));
  QuickCollectDialog* dialog = openCollect(2);
  choose(dialog, 0);
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(messages->texts(), QStringList{u"Invoice locked"_s});
  EXPECT_EQ(messages->last().background, QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(openSheet<QuickCollectDialog>(), dialog);
  EXPECT_EQ(dialog->amountField()->text(), u"7500"_s);
  EXPECT_TRUE(dialog->actionButton()->isEnabled());

  // The chosen task left the desk's list while the sheet was open: the list
  // follows and the choice is gone; a stale press sends nothing.
  messages->clear();
  choose(dialog, 1);
  serveTasks(ServerJson::array({task(41, "Amal", 7500)}));
  // Waits for the whole refresh, so the list has already shrunk from two tasks to one when it is
  // checked.
  test::await(desk->refreshAll());
  EXPECT_EQ(dialog->taskList()->count(), 1);
  EXPECT_FALSE(dialog->actionButton()->isEnabled());
  // Called directly because a click on a disabled button is swallowed by Qt and would not reach
  // the handler. This shows that the handler itself refuses when no task is chosen.
  dialog->submitQuickCollect();
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", u"/api/queue/tasks/42/resolve/"_s).isEmpty());
  EXPECT_TRUE(printer->calls.isEmpty());
}

// --- the master settlement -----------------------------------------------------------

class MasterSettlementTest : public CollectionDialogTest {
 protected:
  // Any view other than loading ends the wait, including the failed one, so each test goes on to
  // check which view it got. The reply for kChargesPath has to be registered before the call,
  // since the dialog loads when it opens.
  MasterSettlementDialog* openSettlement(const QString& patientId = u"P-7"_s) {
    auto* dialog = present(
        new MasterSettlementDialog(patientId, u"Patient #7"_s, false, sharedClient(), &shifts));
    EXPECT_TRUE(
        test::waitUntil([&] { return dialog->view() != MasterSettlementDialog::View::loading; }));
    return dialog;
  }
  // Its price of 35 differs from the 12500.25 that the tests serve as the total, so a total summed
  // from the rows would be noticed. In the "no total" case two such charges show 0.00 YER, not 70.
  static ServerJson charge() {
    return {{"name", "CBC"}, {"category", "Laboratory"}, {"quantity", 1}, {"total_price", 35}};
  }
};

TEST_F(MasterSettlementTest, TheLoadedChargesShowWithTheirTotalOrTheNothingOwedView) {
  using View = MasterSettlementDialog::View;
  const struct {
    const char* name;
    ServerJson data;
    View view;
    int rows;
    QString total;
  } cases[] = {
      {"one charge",
       {{"total_unbilled_due", "12500.25"}, {"items", {charge()}}},
       View::charges,
       1,
       u"12500.25 YER"_s},
      {"no total", {{"items", {charge(), charge()}}}, View::charges, 2, u"0.00 YER"_s},
      {"no items", {{"total_unbilled_due", 90}}, View::noCharges, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("GET", kChargesPath, Reply::success(c.data));
    MasterSettlementDialog* dialog = openSettlement();
    EXPECT_EQ(dialog->view(), c.view);
    EXPECT_EQ(dialog->chargeRows(), c.rows);
    if (c.view == View::charges) {
      EXPECT_EQ(dialog->totalText(), c.total);
    }
    // Each case gets a fresh dialog, and the old sheet is dismissed first so that two are not open
    // on the same window.
    BottomSheet::dismissOf(dialog);
    QCoreApplication::processEvents();
  }
}

TEST_F(MasterSettlementTest, AFailedLoadOffersARetryAndNoPatientAsksNothing) {
  // This reply is used up by a single request, which leaves the path free for the good reply the
  // retry is to find.
  server.once("GET", kChargesPath, Reply::error(500, u"Billing down"_s));
  MasterSettlementDialog* dialog = openSettlement();
  EXPECT_EQ(dialog->view(), MasterSettlementDialog::View::failed);
  // Only the fixed beginning is compared; what follows it describes the error and is not pinned
  // here.
  EXPECT_TRUE(dialog->failureText().startsWith(u"Could not load the charges: "_s));
  server.on("GET", kChargesPath,
            Reply::success({{"total_unbilled_due", 35}, {"items", {charge()}}}));
  QTest::mouseClick(dialog->findChild<QPushButton*>(u"settlementRetry"_s), Qt::LeftButton);
  ASSERT_TRUE(
      test::waitUntil([&] { return dialog->view() == MasterSettlementDialog::View::charges; }));
  BottomSheet::dismissOf(dialog);

  // Counts requests to every path, so the check below also catches a call to an address built with
  // an empty patient id.
  const auto asked = server.received().size();
  dialog =
      present(new MasterSettlementDialog({}, u"Patient Charges"_s, false, sharedClient(), &shifts));
  // Checked without a wait: with no patient the dialog is in its failed view from the start and
  // does not pass through a load.
  EXPECT_EQ(dialog->view(), MasterSettlementDialog::View::failed);
  EXPECT_EQ(dialog->failureText(), MasterSettlementDialog::noPatientText().en);
  QCoreApplication::processEvents();
  EXPECT_EQ(server.received().size(), asked);
}

TEST_F(MasterSettlementTest, ASettlementPaysInCashPrintsAndCloses) {
  server.on("GET", kChargesPath,
            Reply::success({{"total_unbilled_due", "12500.25"}, {"items", {charge()}}}));
  // The empty reply carries no receipt number, which makes the receipt use one that starts with
  // SETTLE-00.
  server.on("POST", kSettlePath, Reply::success(ServerJson::object()));
  MasterSettlementDialog* dialog = openSettlement();
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForMessage());
  // The message drops the fraction: the due total of 12500.25 is announced as 12500.
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Settle completed for 12500 YER!"_s});
  EXPECT_EQ(lastBody(kSettlePath), (ServerJson{{"payment_method", "cash"}}));
  // Read without a wait, unlike in the quick collect: here the receipt has been printed by the
  // time the message appears.
  EXPECT_TRUE(printed().contains(u"Receipt No: SETTLE-00"_s)) << printed().toStdString();
  EXPECT_TRUE(printed().contains(u"Patient: Patient #7"_s));
  EXPECT_FALSE(openSheet<MasterSettlementDialog>());
  ASSERT_TRUE(test::waitUntil([&] { return !server.received("GET", kShiftPath).isEmpty(); }));

  // A receipt number that is no text prints in its text form; a refusal in
  // the reply keeps the sheet with the server's message.
  messages->clear();
  printer->calls.clear();
  // Takes precedence for one settlement over the standing empty reply above. The number 884 is a
  // JSON integer, which a plain read as text would not accept.
  server.once("POST", kSettlePath, Reply::success({{"receipt_number", 884}}));
  dialog = openSettlement();
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForMessage());
  EXPECT_TRUE(printed().contains(u"Receipt No: 884"_s)) << printed().toStdString();
  messages->clear();
  server.once("POST", kSettlePath,
              Reply::json(200, {{"status", "error"}, {"message", "Charges changed, reload"}}));
  dialog = openSettlement();
  QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(messages->texts(), QStringList{u"Charges changed, reload"_s});
  EXPECT_EQ(openSheet<MasterSettlementDialog>(), dialog);
}

TEST_F(MasterSettlementTest, TheHubOpensItOnAThreeQuarterSheetForThePatientGiven) {
  server.on("GET", kChargesPath, Reply::success({{"items", {charge()}}}));
  // The opener creates its dialog through this registry by name, so the test registers a creator
  // that passes on the patient id and label and supplies the test's own client and notifier.
  featureDialogRegistry().addDialog(
      u"MasterSettlementDialog"_s, [this](const DialogArguments& arguments) -> QWidget* {
        return new MasterSettlementDialog(arguments.text(u"patientId"_s),
                                          arguments.text(u"patientLabel"_s), false, sharedClient(),
                                          &shifts);
      });
  openMasterSettlementSheet(&window, u"P-7"_s, u"Patient #7"_s);
  QCoreApplication::processEvents();
  MasterSettlementDialog* dialog = openSheet<MasterSettlementDialog>();
  // The creator captures this test object, so it has to leave the shared registry before the test
  // ends. Clearing it ahead of the first ASSERT matters, because a failed ASSERT returns at once
  // and would skip anything after it.
  featureDialogRegistry().clear();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(
      test::waitUntil([&] { return dialog->view() == MasterSettlementDialog::View::charges; }));
  // Rounded because three quarters of a window height need not be whole: a height of 901 gives
  // 675.75 and so a panel of 676.
  EXPECT_EQ(BottomSheet::of(dialog)->panel()->height(), qRound(window.height() * 0.75));
}

// --- the quick refund ------------------------------------------------------------------

class QuickRefundTest : public CollectionDialogTest {
 protected:
  // Opened without an invoice, which the request later states as an explicit null.
  QuickRefundDialog* openRefund() {
    return present(
        new QuickRefundDialog(std::nullopt, false, sharedClient(), &shifts, &ledgerState()));
  }
  // Types the values untrimmed and presses once without waiting, so the caller decides whether to
  // expect a message or silence.
  void issue(QuickRefundDialog* dialog, const QString& amount, const QString& reason) {
    dialog->amountField()->setText(amount);
    dialog->reasonField()->setPlainText(reason);
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
  }
};

TEST_F(QuickRefundTest, IncompleteRefundsSendNothing) {
  QuickRefundDialog* dialog = openRefund();
  issue(dialog, u"0"_s, u"Cancelled"_s);
  issue(dialog, u"-5"_s, u"Cancelled"_s);
  issue(dialog, u"300"_s, u"   "_s);
  QCoreApplication::processEvents();
  // Three copies of the same text, one for each press: a zero amount, a negative amount and a
  // reason made only of spaces are each turned down, and each is told.
  EXPECT_EQ(messages->texts(),
            QStringList(3, u"Please provide a valid refund amount and justification."_s));
  EXPECT_TRUE(server.received("POST", kRefundPath).isEmpty());
}

TEST_F(QuickRefundTest, ABookedRefundClosesAndReloadsTheLedgerAndTheShift) {
  server.on("POST", kRefundPath, Reply::success({{"credit_note", "CN-1"}}));
  QuickRefundDialog* dialog = openRefund();
  issue(dialog, u" 300 "_s, u" Visit cancelled "_s);
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(messages->texts(),
            QStringList{u"✅ Refund approved & Credit Note posted to General Ledger!"_s});
  // The whole body is compared, so invoice_id must be present as null and not left out. The amount
  // " 300 " is sent as the number 300 and the reason without its outer spaces.
  EXPECT_EQ(
      lastBody(kRefundPath),
      (ServerJson{{"invoice_id", nullptr}, {"amount", 300.0}, {"reason", "Visit cancelled"}}));
  EXPECT_FALSE(openSheet<QuickRefundDialog>());
  // Both reloads start on their own after the booking, so the wait ends only when the shift and
  // the ledger's accounts have been asked for.
  ASSERT_TRUE(test::waitUntil([&] {
    return !server.received("GET", kShiftPath).isEmpty() &&
           !server.received("GET", u"/api/finance/coa/"_s).isEmpty();
  }));
}

TEST_F(QuickRefundTest, FailuresKeepTheSheetWithTheMappersTextAndQueueNothing) {
  const struct {
    const char* name;
    Reply reply;
    QString shown;
  } cases[] = {
      {"no message", Reply::json(200, {{"status", "error"}}), u"Refund failed."_s},
      {"offline", Reply::drop(), u"No internet connection. Please check your network."_s},
  };
  // One dialog goes through both cases, which also shows that a failed refund leaves it ready to
  // be submitted again.
  QuickRefundDialog* dialog = openRefund();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages->clear();
    server.on("POST", kRefundPath, c.reply);
    issue(dialog, u"300"_s, u"Cancelled"_s);
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(messages->texts(), QStringList{c.shown});
    EXPECT_EQ(openSheet<QuickRefundDialog>(), dialog);
    EXPECT_EQ(dialog->amountField()->text(), u"300"_s);
  }
  // Even the dropped connection leaves the outbox empty: a refund is not stored for sending later,
  // and the user has to repeat it. The shift is not reloaded either, since no cash has moved.
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_TRUE(server.received("GET", kShiftPath).isEmpty());
}

}  // namespace
}  // namespace hc
