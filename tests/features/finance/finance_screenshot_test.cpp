// Renders the finance screens and dialogs in Arabic and English, light
// theme, into <build>/test-output/finance/ for people to look at.

#include "features/finance/ui/bulk_tariff_adjust_sheet.h"
#include "features/finance/ui/chargemaster_screen.h"
#include "features/finance/ui/chart_of_accounts_screen.h"
#include "features/finance/ui/close_shift_sheet.h"
#include "features/finance/ui/drawer_shift_ledger_screen.h"
#include "features/finance/ui/expense_ledger_screen.h"
#include "features/finance/ui/log_expense_sheet.h"
#include "features/finance/ui/quick_voucher_dialog.h"
#include "features/finance/ui/rcm_claims_screen.h"
#include "features/finance/ui/shift_reconcile_screen.h"
#include "features/finance/ui/waterfall_screen.h"

#include "finance_screen_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/chargemaster_repository.h"
#include "features/finance/data/finance_records.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/chargemaster_notifier.h"
#include "features/finance/state/finance_notifier.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "features/finance/state/waterfall_notifier.h"
#include "support/test_output.h"

#include <QLineEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Draws the finance screens, sheets and dialogs from canned replies in both languages and saves a
// picture of each. A test registers its replies, makes one notifier that lasts for both passes,
// and in each pass builds a new screen over it as a child of the shared window. Events are
// processed before a screen is saved, so that pending layout and updates are in the picture. Each
// screen is deleted before the next is built and before its notifier goes out of scope. Few values
// are checked: the assertions mainly wait for data to arrive.
class FinanceScreenshotTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // Undoes the theme before the base fixture closes the window. The saved palette and font go back
  // on the application itself, as they would otherwise outlive this test.
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    FinanceScreenFixture::TearDown();
  }
  // The theme changes the application's palette and font: later tests get
  // the plain ones back.
  QPalette savedPalette = QApplication::palette();
  // Like the palette, this is read when the fixture is built, before SetUp applies the theme; read
  // any later it would save the themed font.
  QFont savedFont = QApplication::font();
};

TEST_F(FinanceScreenshotTest, ChartOfAccountsAndQuickVoucher) {
  // The rows take in the awkward cases: a negative balance (-27500.00), a zero balance, and
  // account 3010 with an empty Arabic name, besides one account at least of each of the five
  // types.
  server.on("GET", "/api/finance/coa/", Reply::success(ServerJson::parse(R"([
    {"id": 1, "code": "1010", "name": "Cash Till", "name_ar": "النقدية بالصندوق", "account_type": "ASSET", "current_balance": "17500.00"},
    {"id": 2, "code": "1015", "name": "Main Vault", "name_ar": "الخزينة الرئيسية", "account_type": "ASSET", "current_balance": "250000.00"},
    {"id": 6, "code": "2010", "name": "Supplier Payables", "name_ar": "ذمم الموردين", "account_type": "LIABILITY", "current_balance": "-27500.00"},
    {"id": 8, "code": "3010", "name": "Owner's Capital", "name_ar": "", "account_type": "EQUITY", "current_balance": "3000000.00"},
    {"id": 9, "code": "4010", "name": "Consultation Revenue", "name_ar": "إيرادات الاستشارات", "account_type": "REVENUE", "current_balance": "450000.00"},
    {"id": 14, "code": "5030", "name": "Utilities", "name_ar": "المرافق والخدمات", "account_type": "EXPENSE", "current_balance": "0.00"}])")));
  // Empty lists leave the six accounts above as the only ledger data served.
  server.on("GET", "/api/finance/trial-balance/", Reply::success(ServerJson::array()));
  server.on("GET", "/api/finance/journal-entries/", Reply::success(ServerJson::array()));

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    // ledgerState() hands out the same notifier in both passes, so only the screen is new.
    auto* screen = new ChartOfAccountsScreen(router, &ledgerState(), &window);
    window.resize(520, 820);
    screen->resize(520, 820);
    screen->show();
    // Awaited with the screen already showing, so the picture is taken after the accounts have
    // come in.
    test::await(ledgerState().loadAll());
    QCoreApplication::processEvents();
    test::saveScreenshot(*screen, u"finance"_s, u"chart_of_accounts_"_s + suffix);
    {
      // The dialog lives on the stack with the screen behind it, and the block ends its life
      // before the screen is deleted. A stack widget still among the screen's children at that
      // point would be deleted a second time.
      QuickVoucherDialog dialog(ledgerState(), screen);
      // Sets a least width and leaves the height to the hint: a hint of 400 x 300 becomes 460 x
      // 300, while 500 x 300 stays as it is.
      dialog.resize(dialog.sizeHint().expandedTo(QSize(460, 0)));
      test::saveScreenshot(dialog, u"finance"_s, u"quick_voucher_dialog_"_s + suffix);
    }
    delete screen;
    flushDeletes();
  }
}

TEST_F(FinanceScreenshotTest, ExpenseLedgerAndLogSheet) {
  // Five expenses, newest first, cover the pending, rejected and approved states, and one of them
  // is in USD among amounts in YER.
  server.on("GET", "/api/finance/expenses/", Reply::success(ServerJson::parse(R"([
    {"id": 5, "category_name": "General Expense", "amount": "12000.00", "currency": "YER", "date": "2026-03-04",
     "description": "Generator diesel", "status": "pending", "logged_by_name": "Demo Cashier"},
    {"id": 4, "category_name": "B2B Supplier Payables", "amount": "275000.00", "currency": "YER", "date": "2026-03-03",
     "description": "Invoice SUP-2291, surgical consumables", "status": "pending", "logged_by_name": "Demo Hospital Admin"},
    {"id": 3, "category_name": "Utilities", "amount": "85.00", "currency": "USD", "date": "2026-03-01",
     "description": "Internet subscription", "status": "rejected", "logged_by_name": "Demo Accountant"},
    {"id": 2, "category_name": "B2B Supplier Payables", "amount": "64000.00", "currency": "YER", "date": "2026-02-27",
     "description": "Invoice SUP-2270, gloves", "status": "approved", "logged_by_name": "Demo Accountant"},
    {"id": 1, "category_name": "General Expense", "amount": "1500.00", "currency": "YER", "date": "2026-02-25",
     "description": "Cleaning supplies", "status": "approved", "logged_by_name": "Demo Accountant"}])")));
  FinanceNotifier finances(finance);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    auto* screen = new ExpenseLedgerScreen(router, &finances, &window);
    window.resize(520, 900);
    screen->resize(520, 900);
    screen->show();
    // No load is called for here, so the test polls until all five expenses are in the state. In
    // the second pass they may be there at once, since the notifier is shared. A timeout ends the
    // test instead of saving an empty ledger.
    ASSERT_TRUE(test::waitUntil([&] { return finances.state().expenses.size() == 5; }));
    QCoreApplication::processEvents();
    // Opens one entry so that the picture shows the expanded form beside the folded ones; events
    // are processed again because this changes the layout after the first round.
    screen->toggleExpanded(4);
    QCoreApplication::processEvents();
    test::saveScreenshot(*screen, u"finance"_s, u"expense_ledger_"_s + suffix);
    {
      // As with the voucher dialog, the block destroys this stack widget before the screen it was
      // given is deleted.
      LogExpenseSheet sheet(finances, screen);
      sheet.resize(sheet.sizeHint().expandedTo(QSize(520, 0)));
      test::saveScreenshot(sheet, u"finance"_s, u"log_expense_sheet_"_s + suffix);
    }
    delete screen;
    flushDeletes();
  }
}

TEST_F(FinanceScreenshotTest, RcmClaims) {
  // One claim for each of four statuses. The last has no patient_name at all, so the picture also
  // shows what the card does without one.
  server.on("GET", "/api/hospital/rcm/claims/", Reply::success(ServerJson::parse(R"([
    {"id": 1, "patient_name": "أحمد صالح", "status": "submitted", "claimed_amount": "250000.00", "icd10_codes": ["K80.2", "R10.1"]},
    {"id": 2, "patient_name": "Mona Hassan", "status": "approved", "claimed_amount": "120000.00", "icd10_codes": ["O80"]},
    {"id": 3, "patient_name": "Khaled Nasser", "status": "denied", "claimed_amount": "35000.00", "icd10_codes": ["S06.0"]},
    {"id": 4, "status": "partial", "claimed_amount": "48000.00", "icd10_codes": ["J18.9", "E11.9"]}])")));
  HospitalOperationsNotifier operations({.channel = channel()});
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    auto* screen = new RcmClaimsScreen(router, &operations, &window);
    window.resize(520, 640);
    screen->resize(520, 640);
    screen->show();
    // Waits for the cards and not for the notifier's state, because the state may still hold the
    // claims of the first pass while the new screen has yet to build its own cards.
    ASSERT_TRUE(test::waitUntil([&] { return screen->claimCards().size() == 4; }));
    QCoreApplication::processEvents();
    test::saveScreenshot(*screen, u"finance"_s, u"rcm_claims_"_s + suffix);
    delete screen;
    flushDeletes();
  }
}

TEST_F(FinanceScreenshotTest, Waterfall) {
  // Each amount is its rate applied to the same 550000: 40 percent is 220000, 15 is 82500, 5 is
  // 27500 and 10 is 55000. Two rows are settled and two leave the flag out, and the nursing pool
  // names neither a doctor nor a partner.
  server.on("GET", "/api/finance/surgery-cases/", Reply::success(ServerJson::parse(R"([
    {"id": 1, "recipient_role": "PRIMARY_SURGEON", "doctor_name": "Dr. Omar Nasser", "percentage_rate": "40.00", "allocated_amount": "220000.00"},
    {"id": 2, "recipient_role": "ANESTHESIOLOGIST", "doctor_name": "د. هدى صالح", "percentage_rate": "15.00", "allocated_amount": "82500.00", "is_settled": true},
    {"id": 3, "recipient_role": "DIAGNOSTIC_LAB", "partner_name": "Central Lab", "percentage_rate": "5.00", "allocated_amount": "27500.00"},
    {"id": 4, "recipient_role": "NURSING_POOL", "percentage_rate": "10.00", "allocated_amount": "55000.00", "is_settled": true}])")));
  WaterfallNotifier splits(ledger);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    auto* screen = new WaterfallScreen(router, &splits, &window);
    window.resize(520, 900);
    screen->resize(520, 900);
    screen->show();
    // Loads again in each pass, after the screen is shown, and waits for the end of it before the
    // picture.
    test::await(splits.loadSplits());
    QCoreApplication::processEvents();
    test::saveScreenshot(*screen, u"finance"_s, u"waterfall_"_s + suffix);
    delete screen;
    flushDeletes();
  }
}

TEST_F(FinanceScreenshotTest, ChargemasterGridAndBulkSheet) {
  server.on("GET", "/api/catalog/radiology/", Reply::success(ServerJson::parse(R"([
    {"id": 21, "name": "Chest XRAY", "name_ar": "أشعة صدر", "modality": "X-Ray", "price": 5000},
    {"id": 22, "name": "Abdominal ultrasound", "name_ar": "موجات صوتية للبطن", "modality": "Ultrasound", "price": 7000},
    {"id": 23, "name": "Brain CT", "name_ar": "أشعة مقطعية للدماغ", "modality": "CT", "price": 35000},
    {"id": 24, "name": "Knee MRI", "name_ar": "رنين مغناطيسي للركبة", "modality": "MRI", "price": 120000}])")));
  ChargemasterNotifier prices(std::make_shared<ChargemasterRepository>(channel().client));
  // The tab is loaded once, ahead of the loop, and the reply above has to be registered by then.
  // Both passes show the same four items.
  test::await(prices.selectTab(u"radiology"_s));
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    auto* screen = new ChargemasterScreen(router, &prices, &window);
    window.resize(960, 640);
    screen->resize(960, 640);
    screen->show();
    // Of the English names, three contain these letters in some case (XRAY, ultrasound, Brain) and
    // "Knee MRI" does not, which gives the search something to tell apart.
    screen->searchField()->setText(u"ra"_s);
    QCoreApplication::processEvents();
    test::saveScreenshot(*screen, u"finance"_s, u"chargemaster_"_s + suffix);
    // Emptied once the picture is saved, so that the search is not left standing when the bulk
    // sheet is made over the same notifier.
    screen->searchField()->clear();
    {
      // Made with the notifier alone and no parent; the notifier outlives it, as it is declared
      // outside the loop.
      BulkTariffAdjustSheet sheet(prices);
      sheet.resize(sheet.sizeHint().expandedTo(QSize(560, 0)));
      test::saveScreenshot(sheet, u"finance"_s, u"bulk_tariff_adjust_"_s + suffix);
    }
    delete screen;
    flushDeletes();
  }
}

TEST_F(FinanceScreenshotTest, CashierShiftScreens) {
  // The drawer balancing in its three cases and the shift ledger open and closed.
  server.on("GET", "/api/hospital/cashier/shifts/",
            Reply::success({{"id", 101},
                            {"cashier_name", "Demo Cashier"},
                            {"opened_at", "2026-12-17T08:00:00Z"},
                            {"starting_cash", "5000.00"},
                            {"total_collected", "12500.00"}}));
  CashierShiftsNotifier shifts(ledger, finance);
  FinanceNotifier finances(finance);
  // Two notifiers serve the two kinds of screen, and each has to load the open shift for itself.
  // Both loads end before the loop, so the screens have the shift from the start.
  test::await(shifts.loadActiveShift());
  test::await(finances.loadActiveShift());
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    window.resize(520, 900);
    auto* reconcile = new ShiftReconcileScreen(router, &shifts, &window);
    reconcile->resize(520, 900);
    reconcile->show();
    // The drawer should hold 5000 + 12500 = 17500. A count of 17600 is 100 over and 17000 is 500
    // short, while the balanced picture is taken with the field left empty.
    const std::pair<const char*, const char*> counts[] = {
        {"", "balanced"}, {"17600", "overage"}, {"17000", "shortage"}};
    for (const auto& [typed, name] : counts) {
      // The same screen is used for all three counts; setText replaces the previous one, and the
      // events are processed so that the result is redrawn before saving.
      reconcile->countedField()->setText(QString::fromLatin1(typed));
      QCoreApplication::processEvents();
      test::saveScreenshot(*reconcile, u"finance"_s,
                           u"shift_reconcile_%1_"_s.arg(QLatin1String(name)) + suffix);
    }
    // The window keeps its size, so this screen is removed before the ledger screen takes its
    // place.
    delete reconcile;

    auto* ledgerScreen = new DrawerShiftLedgerScreen(router, &finances, &window);
    ledgerScreen->resize(520, 760);
    ledgerScreen->show();
    QCoreApplication::processEvents();
    test::saveScreenshot(*ledgerScreen, u"finance"_s, u"shift_ledger_open_"_s + suffix);
    delete ledgerScreen;
    {
      CloseShiftSheet sheet;
      sheet.resize(sheet.sizeHint().expandedTo(QSize(520, 0)));
      test::saveScreenshot(sheet, u"finance"_s, u"close_shift_sheet_"_s + suffix);
    }
    flushDeletes();
  }
  // A new notifier is used for the closed ledger, because the one above already holds the open
  // shift.
  FinanceNotifier closed(finance);
  // From here the same address answers with null, meaning that no shift is open.
  server.on("GET", "/api/hospital/cashier/shifts/", Reply::success(nullptr));
  // The earlier loads went through the same fixture, so a stored shift is removed before the next
  // load and cannot turn up in place of the null answer.
  cache().remove(finance_cache::activeShift);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    auto* ledgerScreen = new DrawerShiftLedgerScreen(router, &closed, &window);
    ledgerScreen->resize(520, 900);
    ledgerScreen->show();
    // In the first pass the screen is shown before its notifier has loaded anything, so the load
    // is awaited before the picture is taken.
    test::await(closed.loadActiveShift());
    QCoreApplication::processEvents();
    test::saveScreenshot(*ledgerScreen, u"finance"_s,
                         u"shift_ledger_closed_"_s + QLatin1String(language));
    delete ledgerScreen;
    flushDeletes();
  }
}

}  // namespace
}  // namespace hc
