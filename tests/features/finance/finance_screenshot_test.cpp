// Renders the finance screens and dialogs in Arabic and English, light
// theme, into <build>/test-output/finance/ for people to look at.

#include "features/finance/ui/chart_of_accounts_screen.h"
#include "features/finance/ui/quick_voucher_dialog.h"

#include "finance_screen_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "support/test_output.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

class FinanceScreenshotTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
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
  QFont savedFont = QApplication::font();
};

TEST_F(FinanceScreenshotTest, ChartOfAccountsAndQuickVoucher) {
  server.on("GET", "/api/finance/coa/", Reply::success(ServerJson::parse(R"([
    {"id": 1, "code": "1010", "name": "Cash Till", "name_ar": "النقدية بالصندوق", "account_type": "ASSET", "current_balance": "17500.00"},
    {"id": 2, "code": "1015", "name": "Main Vault", "name_ar": "الخزينة الرئيسية", "account_type": "ASSET", "current_balance": "250000.00"},
    {"id": 6, "code": "2010", "name": "Supplier Payables", "name_ar": "ذمم الموردين", "account_type": "LIABILITY", "current_balance": "-27500.00"},
    {"id": 8, "code": "3010", "name": "Owner's Capital", "name_ar": "", "account_type": "EQUITY", "current_balance": "3000000.00"},
    {"id": 9, "code": "4010", "name": "Consultation Revenue", "name_ar": "إيرادات الاستشارات", "account_type": "REVENUE", "current_balance": "450000.00"},
    {"id": 14, "code": "5030", "name": "Utilities", "name_ar": "المرافق والخدمات", "account_type": "EXPENSE", "current_balance": "0.00"}])")));
  server.on("GET", "/api/finance/trial-balance/", Reply::success(ServerJson::array()));
  server.on("GET", "/api/finance/journal-entries/", Reply::success(ServerJson::array()));

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    auto* screen = new ChartOfAccountsScreen(router, &ledgerState(), &window);
    window.resize(520, 820);
    screen->resize(520, 820);
    screen->show();
    test::await(ledgerState().loadAll());
    QCoreApplication::processEvents();
    test::saveScreenshot(*screen, u"finance"_s, u"chart_of_accounts_"_s + suffix);
    {
      QuickVoucherDialog dialog(ledgerState(), screen);
      dialog.resize(dialog.sizeHint().expandedTo(QSize(460, 0)));
      test::saveScreenshot(dialog, u"finance"_s, u"quick_voucher_dialog_"_s + suffix);
    }
    delete screen;
    flushDeletes();
  }
}

}  // namespace
}  // namespace hc
