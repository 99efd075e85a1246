// Renders the emergency board, the triage intake, the admission to a ward bed
// and the Code Blue dialog in Arabic and English into
// <build>/test-output/acute/ for people to look at.

#include "er_widgets_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "support/test_output.h"

#include <QApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// The base fixture brings the host window, the server and the notifiers; this class adds the theme
// and a file check. The pictures are not compared with anything, so a changed layout passes as
// long as a non-empty file is written.
class AcuteScreenshotTest : public test::ErWidgetsFixture {
 protected:
  void SetUp() override {
    ErWidgetsFixture::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    host.resize(1100, 860);
  }
  void TearDown() override {
    // Style sheet, palette and font belong to the application object and outlive this test, so
    // without these lines later tests in the same process would run with the theme still applied.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    ErWidgetsFixture::TearDown();
  }

  // Work done in one round can post further events, such as layout requests and repaints; the
  // later rounds give those a chance to run before the widget is captured.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  void save(QWidget& widget, const QString& name, const char* language) {
    settle();
    const QString file =
        test::saveScreenshot(widget, u"acute"_s, name + u"_"_s + QLatin1String(language));
    // QFileInfo reports size 0 for a file that does not exist, so this covers both a missing and
    // an empty picture.
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
  }

  static Json demoCase(int id, const char* level, const char* name, const char* complaint,
                       const char* status, Json vitals) {
    Json c{{"id", id},
           {"patient_name", name},
           {"patient_phone", "777100200"},
           {"triage_level", level},
           {"chief_complaint", complaint},
           {"status", status},
           {"arrival_time", "2026-03-01T08:00:00"}};
    // The vitals are laid over the fixed members by key, so a reading that is not passed stays
    // absent from the map and is not sent as null.
    for (auto it = vitals.begin(); it != vitals.end(); ++it) c[it.key()] = it.value();
    return c;
  }

  // Filled when the fixture is constructed, before SetUp() applies the theme, so both hold the
  // values from before the test.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(AcuteScreenshotTest, BoardSheetsAndAlarmInBothLanguages) {
  // Both languages run in one fixture without a TearDown() in between, so each pass has to remove
  // its own sheets and dialogs before the next.
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool ar = isArabicUi();
    SCOPED_TRACE(language);
    serveCases(Json::array(
        {demoCase(1, "red", ar ? "يوسف علي" : "Yousef Ali",
                  ar ? "ألم صدري حاد ينتشر إلى الذراع اليسرى" : "Crushing chest pain", "waiting",
                  {{"vitals_bp", "90/60"},
                   {"vitals_hr", 134},
                   {"vitals_spo2", 88},
                   {"vitals_temp", 36.8},
                   {"gcs_score", 13}}),
         demoCase(2, "orange", ar ? "عمر صالح" : "Omar Saleh",
                  ar ? "سقوط من سقالة، اشتباه كسر الفخذ" : "Fall from scaffolding", "waiting",
                  {{"vitals_bp", "132/84"}, {"vitals_hr", 116}, {"vitals_spo2", 97}}),
         demoCase(3, "yellow", ar ? "سارة محمد" : "Sara Mohammed",
                  ar ? "حمى وسعال" : "Fever and cough", "waiting", {{"vitals_temp", 38.9}}),
         demoCase(4, "green", ar ? "هدى أحمد" : "Huda Ahmed", ar ? "التواء الكاحل" : "Ankle sprain",
                  "waiting", Json::object()),
         demoCase(5, "orange", ar ? "علي حسن" : "Ali Hassan", ar ? "أعراض جلطة" : "Stroke symptoms",
                  "admitted", Json::object())}));
    test::await(er.loadTriageCases());

    {
      ErTriageScreen screen(router, &er, &host);
      screen.resize(host.size());
      screen.show();
      settle();
      if (auto* head = screen.findChild<QWidget*>(u"triageCaseHead"_s)) {
        QTest::mouseClick(head, Qt::LeftButton);
      }
      save(host, u"er_board"_s, language);

      screen.openTriageIntake();
      settle();
      save(host, u"triage_intake"_s, language);
      delete host.findChild<BottomSheet*>();
      // Delivers the deletions that deleteLater() has put off, so nothing of the closed sheet
      // shows in the next picture.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    openAdmission(2);
    if (auto* beds = host.findChild<QComboBox*>(u"erAdmissionBed"_s)) {
      beds->setFocus();
      // The first key press selects the first free bed and the second moves on to the next one,
      // bed 3.
      QTest::keyClick(beds, Qt::Key_Down);
      QTest::keyClick(beds, Qt::Key_Down);
    }
    save(host, u"er_admission"_s, language);
    delete host.findChild<BottomSheet*>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    CentredDialog::open(&host, new CodeBlueDialog(repository), {.dismissible = false});
    save(host, u"code_blue"_s, language);
    delete host.findChild<CentredDialog*>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace hc
