// Renders the ICU flowsheet (with a red sepsis row), its entry sheet, the
// hub's telemetry sheet (also with readings refused for their ranges), the
// labour partogram and its entry sheet in Arabic and English, light theme,
// into <build>/test-output/acute/.

#include "features/acute/ui/icu_flowsheet_entry_sheet.h"
#include "features/acute/ui/icu_flowsheet_screen.h"
#include "features/acute/ui/icu_telemetry_dialog.h"
#include "features/acute/ui/partogram_entry_sheet.h"
#include "features/acute/ui/partogram_screen.h"

#include "icu_labour_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "support/test_output.h"

#include <QApplication>
#include <QLineEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Feeds fixed rows through the loopback server into the real screens and saves a picture of each
// once its data has arrived. A single test goes through both languages, building every screen,
// sheet and dialog anew in a block of its own so that it is gone before the next one is drawn. The
// base fixture supplies the server, router and locator; this one adds the theme, which is
// application-wide state and therefore has to be undone after the test.
class IcuLabourScreenshotTest : public test::IcuLabourTest {
 protected:
  void SetUp() override {
    // The base fixture comes first because it sets up the widget environment; the theme is then in
    // place before the test builds its first screen.
    IcuLabourTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // The theme changes the application's palette and font: later tests get
  // the plain ones back.
  QPalette savedPalette = QApplication::palette();
  // Member initialisers run while gtest constructs the fixture, before SetUp applies the theme, so
  // both saved values are the untouched ones.
  QFont savedFont = QApplication::font();
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    IcuLabourTest::TearDown();
  }
};

TEST_F(IcuLabourScreenshotTest, FlowsheetTelemetryAndPartogram) {
  // The rows run from the newest hour to the oldest and differ on purpose: the first has a qSOFA
  // score of 2, the second leaves out CVP, noradrenaline, FiO2 and PEEP, and the last alone brings
  // a stored mean pressure, (126 + 2 × 82) / 3 = 96.7.
  server.on("GET", "/api/hospital/inpatient/5001/icu-flowsheet/",
            Reply::success(ServerJson::parse(R"([
    {"id": 3, "timestamp": "2026-03-04T14:00:00", "logged_by_name": "Nurse Huda",
     "arterial_line_sbp": 92, "arterial_line_dbp": 55, "central_venous_pressure_cvp": 6.5,
     "vasopressor_noradrenaline_mcg_kg_min": "0.100", "ventilator_mode": "SIMV",
     "fio2_percentage": 50, "peep_cmh2o": 8, "gcs_score": 13, "qsofa_sepsis_score": 2,
     "hourly_iv_fluids_in_ml": 250, "hourly_urine_output_ml": 30},
    {"id": 2, "timestamp": "2026-03-04T13:00:00", "logged_by_name": "Nurse Huda",
     "arterial_line_sbp": 118, "arterial_line_dbp": 74, "ventilator_mode": "SIMV",
     "gcs_score": 15, "qsofa_sepsis_score": 0,
     "hourly_iv_fluids_in_ml": 120, "hourly_urine_output_ml": 90},
    {"id": 1, "timestamp": "2026-03-04T12:00:00", "logged_by_name": "Nurse Samir",
     "arterial_line_sbp": 126, "arterial_line_dbp": 82, "mean_arterial_pressure": 96.7,
     "central_venous_pressure_cvp": 8, "vasopressor_noradrenaline_mcg_kg_min": "0.050",
     "ventilator_mode": "PRVC", "fio2_percentage": 40, "peep_cmh2o": 5, "gcs_score": 15,
     "qsofa_sepsis_score": 0, "hourly_iv_fluids_in_ml": 100, "hourly_urine_output_ml": 160}])")));
  ServerJson partogram = ServerJson::array();
  // Taken in the same order as the times: index 0 is 14:30 with 3.5 cm, index 5 is 09:30 with 3.0
  // cm. The hour is padded to two digits, so 14 - 5 gives "09" and the timestamp stays valid.
  const double dilatations[] = {3.5, 4.0, 5.0, 6.0, 7.0, 3.0};
  for (int i = 0; i < 6; ++i) {
    partogram.push_back(
        {{"id", 10 - i},
         {"timestamp",
          QStringLiteral("2026-03-04T%1:30:00").arg(14 - i, 2, 10, QLatin1Char('0')).toStdString()},
         {"fetal_heart_rate_bpm", 150 - 2 * i},
         {"liquor_amniotic_fluid", "C"},
         {"cervical_dilatation_cm", dilatations[i]},
         {"fetal_head_descent_station", -2 + (i % 3)},
         {"contractions_per_10_mins", 3},
         {"contraction_duration_seconds", 40}});
  }
  server.on("GET", "/api/specialties/partogram/5002/", Reply::success(partogram));

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    {
      IcuFlowsheetScreen screen(router, 5001, u"أحمد صالح"_s);
      screen.resize(560, 900);
      screen.show();
      bool loaded = false;
      QObject::connect(&screen, &IcuFlowsheetScreen::loadFinished, &screen,
                       [&loaded] { loaded = true; });
      // The picture has to wait for the read to end, or it would show the screen still loading.
      ASSERT_TRUE(test::waitUntil([&] { return loaded; }));
      test::saveScreenshot(screen, u"acute"_s, u"icu_flowsheet_"_s + suffix);
      // The sheet is a child of the screen and is declared after it, so it is destroyed first and
      // the screen does not delete it a second time.
      IcuFlowsheetEntrySheet sheet(&screen);
      sheet.setLayoutDirection(screen.layoutDirection());
      // At least 560 wide, and as tall as the content asks for.
      sheet.resize(sheet.sizeHint().expandedTo(QSize(560, 0)));
      test::saveScreenshot(sheet, u"acute"_s, u"icu_flowsheet_sheet_"_s + suffix);
    }
    {
      IcuTelemetryDialog dialog(
          DialogArguments{{{u"admissionId"_s, 5001}, {u"patientLabel"_s, u"Inpatient #5001"_s}}});
      dialog.resize(dialog.sizeHint().expandedTo(QSize(520, 0)));
      test::saveScreenshot(dialog, u"acute"_s, u"icu_telemetry_dialog_"_s + suffix);
      // A slip of the keyboard: the readings outside their ranges are refused
      // under their fields, and nothing is sent.
      dialog.findChild<QLineEdit*>(u"telemetrySbpField"_s)->setText(u"1200"_s);
      dialog.findChild<QLineEdit*>(u"telemetryDbpField"_s)->setText(u"80"_s);
      dialog.findChild<QLineEdit*>(u"telemetryGcsField"_s)->setText(u"2"_s);
      dialog.submitIcuTelemetry();
      ASSERT_FALSE(dialog.isSubmitting());
      // The error texts take room of their own, so the size is worked out again before the second
      // picture.
      dialog.resize(dialog.sizeHint().expandedTo(QSize(520, 0)));
      test::saveScreenshot(dialog, u"acute"_s, u"icu_telemetry_dialog_refused_"_s + suffix);
    }
    {
      PartogramScreen screen(router, 5002, u"Mona Hassan"_s);
      screen.resize(560, 900);
      screen.show();
      ASSERT_TRUE(test::waitUntil([] {
        auto* entries = partogramEntriesProvider().peek(5002);
        return entries && !entries->state().isLoading;
      }));
      test::saveScreenshot(screen, u"acute"_s, u"partogram_"_s + suffix);
      PartogramEntrySheet sheet(5002);
      sheet.resize(sheet.sizeHint().expandedTo(QSize(560, 0)));
      test::saveScreenshot(sheet, u"acute"_s, u"partogram_sheet_"_s + suffix);
    }
    // The provider drops a released partogram on a later turn of the event loop. Without this step
    // the second language could find the first one's loaded list and would not wait for its own
    // read.
    QCoreApplication::processEvents();
    flushDeletes();
  }
}

}  // namespace
}  // namespace hc
