// Renders the CFO hub (600, 900 and 1280 px, with the actions sheet open)
// and the two statement screens in each display currency, in Arabic and
// English, light theme, into <build>/test-output/finance/.

#include "features/finance/ui/balance_sheet_screen.h"
#include "features/finance/ui/cfo_hub_screen.h"
#include "features/finance/ui/profit_loss_screen.h"

#include "finance_screen_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/financial_reports_notifier.h"
#include "features/finance/state/tpa_claims_notifier.h"
#include "features/finance/state/waterfall_notifier.h"
#include "support/test_output.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Draws the hub and the two statement screens from canned replies and saves a picture of each; no
// value is checked here, only that the steps run through. SetUp registers the replies and sets the
// clock, the notifiers load from them, and the screens read the notifiers through raw pointers. A
// picture needs the same order each time: load, choose the language, size, show, process events,
// save. Screens therefore have to be gone before the notifiers they point to.
const char* const kReportsSheet = R"json({
  "as_of_date": "2026-01-15",
  "current_assets": [
    {"code": "1010", "name_ar": "النقدية بالصندوق", "name_en": "Cash Till", "balance": "17500.00"},
    {"code": "1015", "name_ar": "الخزينة الرئيسية", "name_en": "Main Vault", "balance": "250000.00"},
    {"code": "1200", "name_ar": "ذمم شركات التأمين", "name_en": "Insurance Receivables", "balance": "380000.00"}],
  "non_current_assets": [
    {"code": "1600", "name_ar": "المعدات الطبية", "name_en": "Medical Equipment", "balance": "2500000.00"},
    {"code": "1690", "name_ar": "", "name_en": "Accumulated Depreciation", "balance": "-35000.00"}],
  "total_assets": "3112500.00",
  "current_liabilities": [
    {"code": "2010", "name_ar": "ذمم الموردين", "name_en": "Supplier Payables", "balance": "275000.00"},
    {"code": "2200", "name_ar": "التزامات المرضى (العربون المقدم)", "name_en": "Patient Liabilities (Advance Deposits)", "balance": "120000.00"}],
  "total_liabilities": "395000.00",
  "equity": [
    {"code": "3010", "name_ar": "رأس المال", "name_en": "Owner's Capital", "balance": "2500000.00"},
    {"code": "3900", "name_ar": "الأرباح المبقاة للفترة", "name_en": "Current Period Earnings", "balance": "217500.00"}],
  "total_equity": "2717500.00",
  "total_liabilities_and_equity": "3112500.00",
  "is_in_equilibrium": true})json";

// The figures follow from one another: 1600000 revenue - 47000 cost = 1553000 gross, less 798500
// expenses = 754500 net, and 754500 / 1600000 = 47.16 percent.
const char* const kReportsPnl = R"json({
  "period": {"start_date": "2026-01-01", "end_date": "2026-01-15"},
  "revenue_streams": [
    {"code": "4010", "name_ar": "إيرادات الاستشارات", "name_en": "Consultation Revenue", "amount": "450000.00"},
    {"code": "4020", "name_ar": "إيرادات العمليات الجراحية", "name_en": "Surgical Revenue", "amount": "1150000.00"}],
  "total_revenue": "1600000.00",
  "cost_of_medical_services": [
    {"code": "5040", "name_ar": "المستلزمات الطبية", "name_en": "Medical Supplies", "amount": "47000.00"}],
  "total_cogs": "47000.00",
  "gross_profit": "1553000.00",
  "operating_expenses": [
    {"code": "5020", "name_ar": "الرواتب والأجور", "name_en": "Salaries and Wages", "amount": "650000.00"},
    {"code": "5030", "name_ar": "المرافق والخدمات", "name_en": "Utilities", "amount": "148500.00"}],
  "total_operating_expenses": "798500.00",
  "net_income": "754500.00",
  "net_profit_margin_percent": "47.16"})json";

// Owns the notifiers the screens point to, apart from the chart of accounts, which the base
// fixture makes on first use.
class FinanceReportsScreenshotTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    // The clock has to be set before the next line, because the reports notifier takes its dates
    // from it when it is made; here that gives a period of 1 to 15 January 2026.
    clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
    reports = std::make_unique<FinancialReportsNotifier>(ledger, &clock);
    // The sample sheet balances: 647500 current + 2465000 non-current assets = 3112500, the same
    // as 395000 liabilities + 2717500 equity.
    server.on("GET", "/api/finance/reports/balance-sheet/",
              Reply::success(ServerJson::parse(kReportsSheet)));
    server.on("GET", "/api/finance/reports/profit-and-loss/",
              Reply::success(ServerJson::parse(kReportsPnl)));
    // Empty lists keep these requests answered without adding rows to the pictures.
    for (const char* path : {"/api/finance/coa/", "/api/finance/journal-entries/",
                             "/api/finance/reports/department-revenue/"}) {
      server.on("GET", QString::fromLatin1(path), Reply::success(ServerJson::array()));
    }
    server.on("GET", "/api/finance/trial-balance/",
              Reply::success({{{"account_id", 1}, {"debit", "100"}, {"credit", "0"}},
                              {{"account_id", 2}, {"debit", "0"}, {"credit", "100"}}}));
    // 5000 starting cash + 12500 collected = 17500, the balance of the cash till in the sample
    // sheet. One amount is text and the other a number.
    server.on(
        "GET", "/api/hospital/cashier/shifts/",
        Reply::success({{"id", 7}, {"starting_cash", "5000.00"}, {"total_collected", 12500}}));
    server.on(
        "GET", "/api/finance/surgery-cases/",
        Reply::success(
            {{{"id", 1}, {"recipient_role", "PRIMARY_SURGEON"}, {"allocated_amount", "180000"}}}));
    server.on(
        "GET", "/api/finance/tpa-claims/",
        Reply::success({{{"id", 1}, {"total_billed_amount", "18500"}, {"status", "DENIED"}},
                        {{"id", 2}, {"total_billed_amount", "42000"}, {"status", "PENDING"}}}));
  }
  // Takes things down from the user to the used: screens first, then the notifiers they point to,
  // then the theme, then the base fixture with its window and session.
  void TearDown() override {
    // Only direct children are listed, as each takes its own descendants with it; a list of all
    // descendants would have qDeleteAll delete some of them twice.
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    claims.reset();
    waterfall.reset();
    shifts.reset();
    reports.reset();
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    FinanceScreenFixture::TearDown();
  }
  // Read while the fixture is being built, before SetUp applies the theme, so these are the plain
  // palette and font.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
  // Stays empty until SetUp has set the clock, unlike the notifiers below, which are made with the
  // fixture.
  std::unique_ptr<FinancialReportsNotifier> reports;
  std::unique_ptr<CashierShiftsNotifier> shifts =
      std::make_unique<CashierShiftsNotifier>(ledger, finance);
  std::unique_ptr<WaterfallNotifier> waterfall = std::make_unique<WaterfallNotifier>(ledger);
  std::unique_ptr<TpaClaimsNotifier> claims = std::make_unique<TpaClaimsNotifier>(ledger);
};

TEST_F(FinanceReportsScreenshotTest, CfoHubAtThreeWidthsWithTheActionsSheet) {
  auto* hub = new CfoHubScreen(router,
                               {.chart = &ledgerState(),
                                .reports = reports.get(),
                                .shifts = shifts.get(),
                                .waterfall = waterfall.get(),
                                .claims = claims.get()},
                               &window);
  // One load serves both languages and all three widths; the loops below only lay the hub out
  // again.
  test::await(hub->refreshAndWait());
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (int width : {600, 900, 1280}) {
      window.resize(width, 1000);
      // The window has no layout to stretch its children, so the hub is given the same size by
      // hand.
      hub->resize(width, 1000);
      hub->show();
      QCoreApplication::processEvents();
      test::saveScreenshot(*hub, u"finance"_s,
                           u"cfo_hub_%1_%2"_s.arg(width).arg(QLatin1String(language)));
    }
    BottomSheet* sheet = hub->openActionsSheet();
    QCoreApplication::processEvents();
    // Captures the whole window, so that whatever lies over the hub is in the picture too. The
    // width is still 1280, the last of the loop above.
    test::saveScreenshot(window, u"finance"_s,
                         u"cfo_hub_actions_%1"_s.arg(QLatin1String(language)));
    // The sheet is closed and pending deletions are run, so the next language starts with the hub
    // alone.
    sheet->dismiss();
    flushDeletes();
  }
}

TEST_F(FinanceReportsScreenshotTest, StatementScreensInEachCurrency) {
  test::await(reports->loadAll());
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (const char* currency : {"YER", "USD", "SAR"}) {
      // Changes only how the loaded statements are shown; no new request is made, so the single
      // load above is enough for all six combinations.
      reports->setDisplayCurrency(QString::fromLatin1(currency));
      // Gives the end of the file name, such as "yer_ar" for YER in Arabic.
      const QString suffix =
          u"%1_%2"_s.arg(QLatin1String(currency).toString().toLower(), QLatin1String(language));
      auto* pnl = new ProfitLossScreen(router, reports.get(), &window);
      window.resize(720, 1200);
      pnl->resize(720, 1200);
      pnl->show();
      QCoreApplication::processEvents();
      test::saveScreenshot(*pnl, u"finance"_s, u"profit_loss_"_s + suffix);
      // Deleted before the balance sheet is made, so the two screens never share the window.
      delete pnl;
      auto* sheet = new BalanceSheetScreen(router, reports.get(), &window);
      window.resize(960, 900);
      sheet->resize(960, 900);
      sheet->show();
      QCoreApplication::processEvents();
      test::saveScreenshot(*sheet, u"finance"_s, u"balance_sheet_"_s + suffix);
      delete sheet;
      flushDeletes();
    }
  }
}

}  // namespace
}  // namespace hc
