// Renders the insurance claims screens and their dialogs in Arabic and
// English, light theme, into <build>/test-output/finance/.

#include "features/finance/ui/tpa_adjudication_dialog.h"
#include "features/finance/ui/tpa_appeal_dialog.h"
#include "features/finance/ui/tpa_claims_screen.h"
#include "features/finance/ui/tpa_claims_scrubber_screen.h"

#include "finance_screen_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/tpa_claims_notifier.h"
#include "support/test_output.h"

#include <QComboBox>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Feeds six sample claims through the loopback server, shows a screen or dialog at a set size and
// saves a picture of it per language. Nothing compares the pictures; the tests fail just when the
// expected cards do not appear in time. The theme is applied to the whole application before a
// test and undone after it. The position of a claim in this list matters, because the dialogs are
// opened for claims picked by index.
const char* const kShotClaims = R"([
  {"id": 1, "claim_reference": "CLM-2026-0101", "patient_name": "أحمد صالح الحكيمي", "company_name": "Yemen General Insurance", "insurance_policy": 4401, "total_billed_amount": "18500.00", "approved_amount": "0.00", "status": "SUBMITTED"},
  {"id": 2, "claim_reference": "CLM-2026-0102", "patient_name": "Fatima Ali Nasser", "company_name": "Saba Takaful", "insurance_policy": 4402, "total_billed_amount": "42000.00", "approved_amount": "0.00", "status": "PENDING"},
  {"id": 3, "claim_reference": "CLM-2026-0103", "patient_name": "Mohammed Abdullah Qasem", "company_name": "Yemen General Insurance", "insurance_policy": 4403, "total_billed_amount": "125000.00", "approved_amount": "125000.00", "status": "APPROVED"},
  {"id": 4, "claim_reference": "CLM-2026-0104", "patient_name": "Huda Yahya Al-Ansi", "company_name": "Trust Yemen Insurance", "insurance_policy": 4404, "total_billed_amount": "64000.00", "approved_amount": "48000.00", "status": "PARTIAL", "denial_code": "CO-45", "denial_reason": "Charge exceeds the contracted fee schedule."},
  {"id": 5, "claim_reference": "CLM-2026-0105", "patient_name": "Omar Hassan Ba-Wazir", "company_name": "Saba Takaful", "insurance_policy": 4405, "total_billed_amount": "31500.00", "approved_amount": "0.00", "status": "DENIED", "denial_code": "CO-50", "denial_reason": "Not deemed a medical necessity by the payer."},
  {"id": 6, "claim_reference": "CLM-2026-0106", "patient_name": "Amal Saeed Al-Maqtari", "company_name": "Trust Yemen Insurance", "insurance_policy": 4406, "total_billed_amount": "22750.00", "approved_amount": "0.00", "status": "APPEALED"}])";

class TpaClaimsScreenshotTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    server.on("GET", "/api/finance/tpa-claims/", Reply::success(ServerJson::parse(kShotClaims)));
  }
  void TearDown() override {
    // Style sheet, palette and font belong to the application, which outlives the test. Left in
    // place, they would change how later tests in the same process are drawn.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    FinanceScreenFixture::TearDown();
  }
  // Initialised when the fixture object is built, before SetUp applies the theme, so these hold
  // the earlier look for TearDown to restore.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(TpaClaimsScreenshotTest, ClaimsListAndAppealDialog) {
  TpaClaimsNotifier claims(ledger);
  // One load serves both languages, since the notifier outlives the screens made in the loop.
  test::await(claims.loadClaims());
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    auto* screen = new TpaClaimsScreen(router, &claims, &window);
    window.resize(560, 900);
    screen->resize(560, 900);
    screen->show();
    // Six is the number of rows in kShotClaims; saving sooner could catch a half-filled list.
    ASSERT_TRUE(test::waitUntil([&] { return screen->claimCards().size() == 6; }));
    QCoreApplication::processEvents();
    test::saveScreenshot(*screen, u"finance"_s, u"tpa_claims_"_s + suffix);
    {
      // Index 4 is claim 5, the DENIED one, with a code and reason for the dialog to show. The
      // dialog lives on the stack with the screen as its parent, so the inner block must end
      // before the screen is deleted; otherwise the screen would delete it as a child.
      TpaAppealDialog dialog(claims, claims.state().claims.at(4), screen);
      // The width is at least 460 and the height follows the size hint, because 0 never wins in
      // expandedTo.
      dialog.resize(dialog.sizeHint().expandedTo(QSize(460, 0)));
      test::saveScreenshot(dialog, u"finance"_s, u"tpa_appeal_dialog_"_s + suffix);
    }
    delete screen;
    // Finishes pending deletions so that nothing from this language is left in the window for the
    // next.
    flushDeletes();
  }
}

TEST_F(TpaClaimsScreenshotTest, ScrubberAndAdjudicationDialog) {
  // The fixture owns the client, so the shared pointer gets a deleter that does nothing; the
  // default one would free it a second time.
  const std::shared_ptr<ApiClient> shared(client.get(), [](ApiClient*) {});
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    auto* screen = new TpaClaimsScrubberScreen(router, shared, &window);
    window.resize(560, 1100);
    screen->resize(560, 1100);
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->claimCards().size() >= 5; }));
    QCoreApplication::processEvents();
    test::saveScreenshot(*screen, u"finance"_s, u"tpa_scrubber_"_s + suffix);
    const std::vector<TpaClaim> shown = screen->scrubberVisibleClaims();
    for (int decision : {0, 1}) {
      // The first decision is pictured with the first claim, which is SUBMITTED, and the second
      // with index 3, the PARTIAL claim that has 48000.00 approved out of 64000.00. at() throws if
      // fewer claims are shown.
      TpaAdjudicationDialog dialog(shared, shown.at(decision == 0 ? 0 : 3));
      dialog.decisionField()->setCurrentIndex(decision);
      dialog.resize(dialog.sizeHint().expandedTo(QSize(480, 0)));
      test::saveScreenshot(
          dialog, u"finance"_s,
          (decision == 0 ? u"tpa_adjudication_approved_"_s : u"tpa_adjudication_partial_"_s) +
              suffix);
    }
    delete screen;
    flushDeletes();
  }
}

}  // namespace
}  // namespace hc
