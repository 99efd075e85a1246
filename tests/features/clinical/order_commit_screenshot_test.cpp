// Renders the drug-safety intercept (with and without a critical block) and
// the prescription composer with its pharmacy offers, in Arabic and English,
// into <build>/test-output/clinical/ for people to look at.

#include "features/clinical/ui/cds_intercept_dialog.h"
#include "features/clinical/ui/clinical_order_composer.h"
#include "features/clinical/ui/pharmacy_offers_panel.h"

#include "order_commit_fixture.h"

#include "core/async.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "support/test_output.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Opens the drug-safety intercept and the prescription composer as a doctor would meet them and
// saves a picture of each state in Arabic and English. The class fixes the light theme and window
// size over the order commit fixture and restores the application's look at the end. One test
// feeds ready-made audits straight to the intercept and cancels it each time; the other opens the
// composer through the feature sheet registry, picks a drug and waits for the stubbed offers. Each
// dialog is closed before the next one opens.
class OrderCommitScreenshotTest : public test::OrderCommitTest {
 protected:
  void SetUp() override {
    OrderCommitTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    window.resize(760, 980);
  }
  void TearDown() override {
    // These settings outlive the window, so they go back to the saved values before the base
    // fixture is taken down.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    OrderCommitTest::TearDown();
  }

  void shoot(const QString& name) {
    flushDeletes();
    QCoreApplication::processEvents();
    const QString path = test::saveScreenshot(window, u"clinical"_s, name);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  }

  // Read while the fixture is being constructed, ahead of SetUp, so the theme has not touched them
  // yet.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(OrderCommitScreenshotTest, InterceptWithAndWithoutACriticalBlock) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (bool critical : {true, false}) {
      // The coroutine writes its result here by reference, so this variable must live until the
      // dialog has answered; the wait at the end of each pass sees to that.
      std::optional<bool> answer;
      const DrugSafetyAudit audit = DrugSafetyAudit::fromJson(blockingAudit(critical));
      launch([this, audit, &answer]() -> QCoro::Task<> {
        answer = co_await showCdsIntercept(audit, &window, u"Ibuprofen 400 mg"_s);
      });
      QCoreApplication::processEvents();
      CdsInterceptDialog* dialog = shown<CdsInterceptDialog>();
      ASSERT_NE(dialog, nullptr);
      // Without a critical block the doctor may go on after giving a reason and accepting
      // responsibility, so that picture shows both filled in. The critical one is taken as it
      // opens.
      if (!critical) {
        QTest::keyClicks(dialog->justificationField(), u"Short course, monitored daily"_s);
        dialog->responsibilityBox()->setChecked(true);
      }
      shoot(u"cds_intercept_%1_%2"_s.arg(critical ? u"critical"_s : u"warning"_s,
                                         QString::fromLatin1(language)));
      // Cancelling completes the awaited intercept, which gives the answer a value; the value
      // itself is not checked.
      QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
      ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
      flushDeletes();
    }
  }
}

TEST_F(OrderCommitScreenshotTest, PrescriptionComposerWithPharmacyOffers) {
  serveWorkspace(7, ServerJson::object());
  // The four offers differ on purpose: a plain price with delivery, a promoted one, a price sent
  // as text with on-demand supply, and one with just an id and a name. All four must be listed,
  // even the one without a price.
  server.on("GET", u"/api/pharmacy/discover-pricing/"_s,
            Reply::success({{{"pharmacy_id", 71},
                             {"pharmacy_name", "Al-Shifa Pharmacy"},
                             {"price", 300},
                             {"is_in_stock", true},
                             {"offers_home_delivery", true}},
                            {{"pharmacy_id", 72},
                             {"pharmacy_name", "صيدلية الأمل"},
                             {"price", 280},
                             {"is_in_stock", true},
                             {"is_promoted", true},
                             {"promotion_score", 3}},
                            {{"pharmacy_id", 73},
                             {"pharmacy_name", "City Care Pharmacy"},
                             {"price", "350.50"},
                             {"on_demand", true}},
                            {{"pharmacy_id", 74}, {"pharmacy_name", "Night Pharmacy"}}}));
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar";
    // The sheet is opened by name through the registry the fixture filled, so this also relies on
    // the clinical area having registered its dialogs.
    presentFeatureSheet(
        &window, u"ClinicalOrderComposer"_s,
        DialogArguments{
            {{u"visitId"_s, 7}, {u"arabic"_s, arabic}, {u"kind"_s, u"prescription"_s}}});
    QCoreApplication::processEvents();
    auto* composer = shown<ClinicalOrderComposer>();
    ASSERT_NE(composer, nullptr);
    // The pick stands in for choosing a row in the catalogue search; the offers shown afterwards
    // are for this drug.
    composer->applyCatalogPick(parseJson(
        R"({"id": 31, "name": "Paracetamol 500 mg", "name_ar": "باراسيتامول 500 ملغ",
            "form": "Tablet", "strength": "500 mg"})"));
    auto* panel = composer->findChild<PharmacyOffersPanel*>();
    ASSERT_NE(panel, nullptr);
    // The picture must wait for the offers' request to finish, or it would show the panel still
    // loading.
    ASSERT_TRUE(test::waitUntil([panel] { return !panel->isLoading(); }));
    EXPECT_EQ(panel->offers().size(), 4u);
    shoot(u"order_composer_pharmacy_offers_%1"_s.arg(QString::fromLatin1(language)));
    BottomSheet::dismissOf(composer);
    flushDeletes();
  }
}

}  // namespace
}  // namespace hc
