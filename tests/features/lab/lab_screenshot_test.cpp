// Renders the accession station (placeholder and tube card), the HIL
// dialog, the label reprint sheet and the four quick-action dialogs in
// Arabic and English into <build>/test-output/lab/ for people to look at.

#include "features/lab/ui/accession_screen.h"
#include "features/lab/ui/dilution_dialog.h"
#include "features/lab/ui/emergency_blood_release_dialog.h"
#include "features/lab/ui/hil_indices_dialog.h"
#include "features/lab/ui/kirby_bauer_sheet.h"
#include "features/lab/ui/reject_specimen_sheet.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "lab_test_fixture.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/await.h"
#include "support/fake_barcode_scanner.h"
#include "support/test_output.h"

#include <QFileInfo>
#include <QLineEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

class LabScreenshotTest : public test::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    LabTest::TearDown();
  }
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();

  void save(const QString& name, const char* language) {
    QCoreApplication::processEvents();
    const QString path =
        test::saveScreenshot(window, u"lab"_s, name + u'_' + QString::fromLatin1(language));
    EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
  }
  void closeOverlays() {
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    for (auto* dialog : window.findChildren<CentredDialog*>()) dialog->dismiss();
    flushDeletes();
  }
};

TEST_F(LabScreenshotTest, StationAndDialogsInBothLanguages) {
  ServerJson tube = test::tubeJson(5, "ACC-2026-00417", "received");
  tube["hemolysis_index"] = 120;
  tube["icterus_index"] = 4;
  tube["lipemia_index"] = 80;
  server.on("GET", u"/api/lis/accessions/"_s, Reply::json(200, ServerJson::array({tube})));
  server.on("POST", u"/api/lis/accessions/5/receive-tube/"_s, Reply::json(200, tube));
  window.resize(760, 820);
  test::ScopedBarcodeScanner scanners(false);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = std::string_view(language) == "ar";
    auto* screen =
        new AccessionScreen(std::make_unique<AccessionController>(accessions()), &window);
    screen->setGeometry(window.rect());
    screen->show();
    save(u"station_placeholder"_s, language);

    screen->findChild<QLineEdit*>(u"barcodeField"_s)->setText(u"ACC-2026-00417"_s);
    QTest::keyClick(screen->findChild<QLineEdit*>(u"barcodeField"_s), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([screen] {
      return std::holds_alternative<AccessionLoaded>(screen->controller().state());
    }));
    save(u"station_tube_card"_s, language);

    HilIndicesDialog::open(screen, screen->controller(), 5);
    save(u"hil_dialog"_s, language);
    closeOverlays();
    openTubeLabelReprintSheet(screen, u"ACC-2026-00417"_s, 5);
    save(u"reprint_sheet"_s, language);
    closeOverlays();
    openKirbyBauerSheet(screen, 3, arabic);
    save(u"kirby_bauer_sheet"_s, language);
    closeOverlays();
    openEmergencyBloodReleaseDialog(screen, arabic);
    save(u"emergency_release_dialog"_s, language);
    closeOverlays();
    openRejectSpecimenSheet(screen, 5, u"ACC-2026-00417"_s, arabic);
    save(u"reject_specimen_sheet"_s, language);
    closeOverlays();
    openDilutionDialog(screen, 11, u"Creatinine"_s, arabic);
    save(u"dilution_dialog"_s, language);
    closeOverlays();
    delete screen;
  }
}

}  // namespace
}  // namespace hc
