// Renders quick admission, for an existing and for a new patient, in Arabic
// and English into <build>/test-output/inpatient/ for people to look at.

#include "quick_admission_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "support/test_output.h"

#include <QApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Drives the quick admission sheet through its existing-patient form and then its new-patient
// form, once per language, and saves a picture of each. SetUp fixes the light theme and the host's
// size before the sheet opens, so the pictures are comparable between runs. The test body checks
// only that each saved file has bytes; judging the look is left to people.
class InpatientScreenshotTest : public test::QuickAdmissionFixture {
 protected:
  void SetUp() override {
    QuickAdmissionFixture::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    host.resize(1000, 860);
  }
  // The style sheet, palette and font belong to the application object and outlive the test, so
  // they are put back before the base fixture is torn down.
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    QuickAdmissionFixture::TearDown();
  }

  // Lets the sheet follow the content's new size, as the event loop does.
  static void settle() {
    // Handling one event can post another, such as a layout request after a resize, so a single
    // pass may stop short of the final size.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // Member initialisers run when the fixture is constructed, before SetUp applies the theme, so
  // these hold the look to return to.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(InpatientScreenshotTest, QuickAdmissionInBothModesAndLanguages) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool ar = isArabicUi();
    SCOPED_TRACE(language);

    open();
    pickPatient({{"patient_id", "PT-2026-0042"},
                 {"full_name", ar ? "منى حسن" : "Mona Hassan"},
                 {"phone", "777123456"},
                 {"gender_display", ar ? "أنثى" : "Female"},
                 {"age", 31}});
    chooseBed(1);
    typeNotes(ar ? u"التهاب رئوي حاد، يحتاج أكسجين"_s : u"Acute pneumonia, needs oxygen"_s);
    settle();
    // The language becomes part of the file name, for example quick_admission_existing_ar, so the
    // second pass does not overwrite the first.
    const QString existing = test::saveScreenshot(
        host, u"inpatient"_s, u"quick_admission_existing_%1"_s.arg(QLatin1String(language)));
    EXPECT_TRUE(QFileInfo(existing).size() > 0);

    chooseNewPatient();
    typeNewPatient(ar ? u"عمر علي صالح"_s : u"Omar Ali Saleh"_s, u"777123456"_s);
    auto* gender = child<QComboBox>("quickAdmissionGender");
    gender->setCurrentIndex(1);
    settle();
    const QString fresh = test::saveScreenshot(
        host, u"inpatient"_s, u"quick_admission_new_%1"_s.arg(QLatin1String(language)));
    EXPECT_TRUE(QFileInfo(fresh).size() > 0);

    sheet->dismiss();
    // processEvents does not reliably deliver deferred deletions, so they are sent explicitly
    // before the next language opens its own sheet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace hc
