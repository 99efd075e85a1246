// The two discharge sheets driven as a user would: the ledger and amounts the
// billing sheet shows, whose charges it may show at all, a failed load, the
// device authentication before finalizing, a refused finalization, and the
// plain discharge that stays open when the discharge did not go through.

#include "ward_map_fixture.h"

#include "features/inpatient/inpatient_area.h"
#include "features/inpatient/ui/discharge_dialog.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/quick_actions/ui/feature_openers.h"

#include "support/visible_text_scan.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeDeviceAuthenticator;
using test::Reply;

// The first path carries the patient and the second the admission, so a dialog that resolves the
// wrong one misses the prepared replies.
const QString kChargesPath = u"/api/hospital/billing/patient/P-1/unbilled-charges/"_s;
const QString kFinalizePath = u"/api/hospital/inpatient/501/fast-discharge-finalize/"_s;

class DischargeDialogsTest : public test::WardMapFixture {
 protected:
  void SetUp() override {
    WardMapFixture::SetUp();
    host.resize(900, 900);
    host.show();
    // The beds are loaded before any sheet opens, because the billing sheet looks up an
    // admission's patient and bed on the board. If the five beds are not there, the fatal
    // assertion keeps the test body from running.
    test::await(board.loadHospitalStats());
    ASSERT_EQ(board.state().beds.size(), 5u);
  }

  // Opens the sheet with its options and remembers it in the fixture. An empty patientId leaves it
  // to the dialog to find the patient through the board.
  DischargeBillingDialog* openBilling(qint64 admissionId, const QString& patientId) {
    auto* made = new DischargeBillingDialog(
        {.board = board, .actions = actions},
        DischargeStay{admissionId, patientId, u"Inpatient #%1"_s.arg(admissionId), u"IPD"_s});
    SheetOptions options;
    options.transparent = true;
    options.scrollControlled = true;
    sheet = BottomSheet::open(&host, made, options);
    billing = made;
    // The dialog is also the context object, so the connection ends when the dialog is destroyed.
    QObject::connect(made, &DischargeBillingDialog::finalizeFinished, made,
                     [this](bool done) { finalized = done; });
    return made;
  }
  bool waitForLoad() {
    // A failed or refused load ends the wait as well, so callers check the phase themselves. The
    // pointer is tested first because the dialog may already be gone.
    return test::waitUntil(
        [this] { return billing && billing->phase() != DischargeBillingDialog::Phase::loading; });
  }
  QPushButton* confirm() const { return child<QPushButton>(billing, "billingConfirm"); }
  // The return value says that an attempt ended, not that it succeeded; the outcome is in
  // finalized.
  bool finalizeAndWait() {
    // Without this reset the result of an earlier attempt would satisfy the wait at once.
    finalized.reset();
    click(confirm());
    return test::waitUntil([this] { return finalized.has_value(); });
  }

  QWidget host;
  // Becomes null when the dialog is deleted, so the wait above can notice it.
  QPointer<DischargeBillingDialog> billing;
  // Empty means no attempt has ended yet, which is different from an attempt that ended with
  // false.
  std::optional<bool> finalized;
};

TEST_F(DischargeDialogsTest, LedgerListsUnbilledItemsWithMoneyAmounts) {
  // Amounts arrive both as text and as numbers. The first item has only a unit price, to bring out
  // the defaults for name, category, quantity and total.
  server.on("GET", kChargesPath,
            Reply::success({{"total_gross", "150"},
                            {"insurance_share", 30.5},
                            {"patient_share", "119.5"},
                            {"unbilled_items", Json::array({{{"unit_price", 250}},
                                                            {{"name", "Bed day"},
                                                             {"category", "Accommodation"},
                                                             {"quantity", 2},
                                                             {"total_price", 1200}}})}}));
  // The hub passes no patient: the board's bed of admission 501 names it.
  openBilling(501, QString());
  ASSERT_TRUE(waitForLoad());
  EXPECT_EQ(billing->phase(), DischargeBillingDialog::Phase::loaded);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(billing, "billingSubtitle")->text()),
            u"Patient: Mona Hassan • Bed: ICU-1"_s);
  // A whole amount is shown without decimals and any other with two, so "150" gives 150 and 30.5
  // gives 30.50. Invisible direction marks are removed before comparing.
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(billing, "billingGross")->text()), u"150 YER"_s);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(billing, "billingInsurance")->text()),
            u"- 30.50 YER"_s);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(billing, "billingNet")->text()), u"119.50 YER"_s);
  EXPECT_EQ(labelTexts(billing, "billingItemName"),
            (QStringList{u"Hospital Service"_s, u"Bed day"_s}));
  EXPECT_EQ(labelTexts(billing, "billingItemDetail"),
            (QStringList{u"Category: -- • Qty: 1"_s, u"Category: Accommodation • Qty: 2"_s}));
  // The first item has no total, so its unit price of 250 is shown. The second shows its total of
  // 1200 as sent, not multiplied by the quantity 2.
  EXPECT_EQ(labelTexts(billing, "billingItemAmount"), (QStringList{u"250 YER"_s, u"1,200 YER"_s}));
  EXPECT_EQ(child<QPlainTextEdit>(billing, "billingSummary")->toPlainText(),
            DischargeBillingDialog::defaultSummaryText().en);
}

TEST_F(DischargeDialogsTest, AnAdmissionNoBedHoldsWithoutAPatientIsRefusedAndRequestsNothing) {
  openBilling(777, QString());
  // There is no wait before this check: the refusal is decided while the sheet opens, without
  // asking the server.
  EXPECT_EQ(billing->phase(), DischargeBillingDialog::Phase::refused);
  EXPECT_TRUE(child<QLabel>(billing, "billingRefusedText")->isVisible());
  EXPECT_FALSE(confirm()->isVisible());
  // Called directly because the button is hidden; the method itself must refuse, not just the
  // button.
  billing->finalizeInpatientStay();
  // A request that should not happen cannot be awaited, so a short pause gives a stray one time to
  // arrive.
  QTest::qWait(50);
  for (const auto& request : server.received()) {
    EXPECT_FALSE(request.path.contains(u"billing"_s) || request.path.contains(u"fast-discharge"_s))
        << request.path.toStdString();
  }
  // Not even the device authentication is asked for when the stay is refused.
  EXPECT_TRUE(device->reasons.isEmpty());
}

TEST_F(DischargeDialogsTest, FailedLoadShowsTheErrorAndConfirmingAsksOnceMore) {
  // The single-use reply answers the first load and the standing one below answers the retry.
  server.once("GET", kChargesPath, Reply::error(503, u"Billing is down"_s));
  server.on("GET", kChargesPath, Reply::success({{"total_gross", 80}, {"patient_share", 80}}));
  server.on("POST", kFinalizePath, Reply::success(Json::object(), u"done"_s));
  openBilling(501, u"P-1"_s);
  ASSERT_TRUE(waitForLoad());
  EXPECT_EQ(billing->phase(), DischargeBillingDialog::Phase::loadFailed);
  EXPECT_TRUE(child<QWidget>(billing, "billingRetry")->isVisible());
  EXPECT_FALSE(child<QLabel>(billing, "billingNet")->isVisible())
      << "no 0.00 as if nothing were owed";
  // Confirming stays possible after a failed load, so a billing outage does not block the
  // discharge; it only takes a second press.
  EXPECT_TRUE(confirm()->isEnabled());

  click(confirm());
  QTest::qWait(50);
  EXPECT_TRUE(child<QLabel>(billing, "billingWarning")->isVisible());
  // Nothing has been posted at this point, so the warning comes before the stay is changed in any
  // way.
  EXPECT_EQ(requests("POST", kFinalizePath), 0) << "the first confirm only asks again";

  // A retry that loads shows the amounts and needs no second confirm.
  click(child<QPushButton>(billing, "billingRetry"));
  ASSERT_TRUE(test::waitUntil(
      [this] { return billing->phase() == DischargeBillingDialog::Phase::loaded; }));
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(billing, "billingNet")->text()), u"80 YER"_s);
  EXPECT_FALSE(child<QLabel>(billing, "billingWarning")->isVisible());

  // One press is enough here: the successful retry removed the warning along with the need to
  // confirm again.
  ASSERT_TRUE(finalizeAndWait());
  EXPECT_TRUE(*finalized);
  EXPECT_EQ(requests("POST", kFinalizePath), 1);
  // The sheet shows its own success text, not the "done" sent by the server.
  EXPECT_EQ(messages->last().text,
            u"✅ Inpatient stay finalized, bill generated & bed queued for sanitization!"_s);
  // The comparison covers the whole list, so the first confirm and the retry must not have played
  // anything.
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::mediumImpact});
}

TEST_F(DischargeDialogsTest, FailedLoadStillFinalizesAfterTheSecondConfirm) {
  // A standing reply makes each load fail, so the sheet never leaves the failed state before
  // finalizing.
  server.on("GET", kChargesPath, Reply::error(503, u"Billing is down"_s));
  server.on("POST", kFinalizePath, Reply::success(Json::object()));
  openBilling(501, u"P-1"_s);
  ASSERT_TRUE(waitForLoad());
  // This press only raises the warning; the one inside finalizeAndWait is the one that goes
  // through.
  click(confirm());
  ASSERT_TRUE(finalizeAndWait());
  EXPECT_TRUE(*finalized);
  const auto posts = server.received("POST", kFinalizePath);
  ASSERT_EQ(posts.size(), 1);
  // The body holds the unedited default summary in English and nothing about the charges that
  // could not be loaded.
  EXPECT_EQ(posts[0].json(),
            (test::ServerJson{{"discharge_summary",
                               DischargeBillingDialog::defaultSummaryText().en.toStdString()}}));
}

TEST_F(DischargeDialogsTest, RefusedAuthenticationOrFinalizationKeepsTheSheetOpen) {
  // An empty but successful reply counts as loaded: the net amount is 0 and a line says there are
  // no items, unlike a failed load, which hides the amount.
  server.on("GET", kChargesPath, Reply::success(Json::object()));
  // The refusal comes with HTTP 200, so it is recognisable only by the status in the body.
  server.on("POST", kFinalizePath,
            Reply::json(200, Json{{"status", "error"}, {"message", "Pending pharmacy returns."}}));
  openBilling(501, u"P-1"_s);
  ASSERT_TRUE(waitForLoad());
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(billing, "billingNet")->text()), u"0 YER"_s);
  EXPECT_EQ(labelTexts(billing, "billingNoItems"),
            QStringList{u"No discrete unbilled charges recorded."_s});

  device->answer = FakeDeviceAuthenticator::Answer::no;
  // The wait succeeds although the attempt fails, because a refused authentication also reports
  // its end, with false.
  ASSERT_TRUE(finalizeAndWait());
  EXPECT_FALSE(*finalized);
  EXPECT_EQ(
      device->reasons,
      QStringList{u"Security Protocol: Biometric verification required for patient discharge."_s});
  EXPECT_EQ(messages->last().text, u"Biometric authentication required to authorize discharge."_s);
  // Authentication comes before the request, so a refusal leaves the server untouched.
  EXPECT_EQ(requests("POST", kFinalizePath), 0);

  device->answer = FakeDeviceAuthenticator::Answer::yes;
  // A summary of spaces is trimmed and sent as empty text, as the body check below shows; the
  // default is not put back.
  child<QPlainTextEdit>(billing, "billingSummary")->setPlainText(u"   "_s);
  ASSERT_TRUE(finalizeAndWait());
  EXPECT_FALSE(*finalized);
  EXPECT_EQ(messages->last().text, u"Pending pharmacy returns."_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_TRUE(sheet && sheet->isOpen());
  // The button must be usable again after a refusal, or the user could not retry from the open
  // sheet.
  EXPECT_TRUE(confirm()->isEnabled());
  // Index 0 is the attempt made after the authentication was granted, since the refused one posted
  // nothing.
  EXPECT_EQ(server.received("POST", kFinalizePath)[0].json(),
            (test::ServerJson{{"discharge_summary", ""}}));
}

TEST_F(DischargeDialogsTest, PlainDischargeStaysOpenWhenItDidNotGoThrough) {
  server.on("POST", u"/api/hospital/discharge/501/"_s, Reply::success(Json::object()));
  // This dialog is given the board and the admission only, and loads no charges.
  auto* dialog = new DischargeDialog(board, 501);
  SheetOptions options;
  options.transparent = true;
  sheet = BottomSheet::open(&host, dialog, options);
  std::optional<bool> done;
  QObject::connect(dialog, &DischargeDialog::submitFinished, dialog, [&done](bool d) { done = d; });

  // The refused attempt comes first, to show that the same open dialog can be used for a second
  // try.
  device->answer = FakeDeviceAuthenticator::Answer::no;
  click(child<QPushButton>(dialog, "dischargeConfirm"));
  ASSERT_TRUE(test::waitUntil([&done] { return done.has_value(); }));
  EXPECT_FALSE(*done);
  EXPECT_TRUE(sheet && sheet->isOpen());
  EXPECT_EQ(messages->last().text, u"Biometric authentication required to authorize discharge."_s);
  EXPECT_TRUE(child<QPushButton>(dialog, "dischargeConfirm")->isEnabled());

  device->answer = FakeDeviceAuthenticator::Answer::yes;
  // Cleared so that the next wait sees the second attempt and not the false left by the first.
  done.reset();
  click(child<QPushButton>(dialog, "dischargeConfirm"));
  ASSERT_TRUE(test::waitUntil([&done] { return done.has_value(); }));
  EXPECT_TRUE(*done);
  // Two presses but one request: the attempt with the refused authentication sent nothing.
  EXPECT_EQ(requests("POST", u"/api/hospital/discharge/501/"_s), 1);
  EXPECT_EQ(messages->last().text, u"Patient discharge requested."_s);
}

TEST_F(DischargeDialogsTest, AreaRegistersTheMapAndBothSheets) {
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  // The registries start empty, so whatever is found below was added by this call.
  registerInpatient({screens, dialogs, figures});
  // Lookup goes by these exact texts, so renaming a class does not break it, but changing the
  // registered name does.
  EXPECT_NE(screens.find(u"WardMapScreen"_s), nullptr);
  EXPECT_NE(dialogs.findDialog(u"DischargeBillingDialog"_s), nullptr);
  EXPECT_NE(dialogs.findDialog(u"DischargeDialog"_s), nullptr);
}

}  // namespace
}  // namespace hc
