// Renders the theatre's screens and sheets in Arabic and English, light
// theme, into <build>/test-output/acute/ for people to look at.

#include "features/acute/ui/implant_log_dialog.h"
#include "features/acute/ui/operative_report_screen.h"
#include "features/acute/ui/ot_board_screen.h"
#include "features/acute/ui/ot_board_widgets.h"
#include "features/acute/ui/schedule_surgery_dialog.h"
#include "features/acute/ui/surgery_milestones_dialog.h"
#include "features/acute/ui/surgical_cases_screen.h"

#include "theatre_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/finance_notifier.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "support/test_output.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Renders the theatre's screens, sheets and dialogs from canned server replies and saves one
// picture of each per language. Both tests loop over Arabic and English, build each widget in a
// scope of its own, wait for its data where it loads any, and pass it to saveScreenshot with the
// language as suffix. Nothing compares the pictures, so what can fail in the test bodies is a wait
// for data. The theme is application-wide state, which is why SetUp and TearDown bracket every
// test with applying and undoing it.
class TheatreScreenshotTest : public test::TheatreTest {
 protected:
  void SetUp() override {
    TheatreTest::SetUp();
    // The brightness is set first because the next line applies whatever theme is current.
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // The theme changes the application's palette and font: later tests get
  // the plain ones back.
  QPalette savedPalette = QApplication::palette();
  // Member initialisers run when the fixture is constructed, before SetUp applies the theme;
  // saving these values after that call would keep the themed ones.
  QFont savedFont = QApplication::font();
  void TearDown() override {
    // The style sheet is emptied rather than restored, unlike the palette and font, which go back
    // to their saved values.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    // The base teardown comes last because it clears the service locator and waits until the
    // fixture is the client's only holder.
    TheatreTest::TearDown();
  }
};

TEST_F(TheatreScreenshotTest, ScreensAndSheets) {
  // One case has a status and the other has none, and one patient name is Arabic, so each
  // language's picture shows mixed text directions.
  server.on("GET", "/api/finance/surgery-cases/", Reply::success(ServerJson::parse(R"([
    {"id": 1, "patient": {"patient_id": "p1", "full_name": "هدى صالح"}, "surgeon_name": "Omar Nasser",
     "name": "Laparoscopic cholecystectomy", "date_of_surgery": "2026-03-04", "status": "planned"},
    {"id": 2, "patient": {"patient_id": "p2", "full_name": "Mona Hassan"}, "surgeon_name": "Omar Nasser",
     "name": "Inguinal hernia repair", "date_of_surgery": "2026-03-01"}])")));
  // Only case 2 gets a report reply, so the report screen below has to be opened with that id.
  server.on("GET", reportPath(2), Reply::success(ServerJson::parse(R"({
    "pre_op_diagnosis": "Right inguinal hernia", "post_op_diagnosis": "Indirect inguinal hernia",
    "procedure_performed": "Lichtenstein mesh repair", "asa_status": "ASA_2",
    "findings": "Indirect sac, no strangulation.",
    "implants_used": [{"item_name": "Polypropylene mesh 15x15", "serial_number": "PM-2291", "quantity": 1}]})")));
  router.go(u"/doctor/surgeries"_s);

  // The language is switched before any widget of the pass is built. The suffix keeps the files
  // apart: surgical_cases_ar and surgical_cases_en.
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    {
      SurgicalCasesScreen cases(router);
      cases.resize(480, 720);
      cases.show();
      // The shared finance notifier may not exist yet, so a null result counts as still loading.
      ASSERT_TRUE(test::waitUntil([] {
        FinanceNotifier* finance = financeProvider().peek();
        return finance && !finance->state().isLoading;
      }));
      QCoreApplication::processEvents();  // the list lays out its cards
      test::saveScreenshot(cases, u"acute"_s, u"surgical_cases_"_s + suffix);
    }
    {
      OperativeReportScreen report(router, 2, u"Inguinal hernia repair"_s);
      // The tall size gives the long form room in a single picture.
      report.resize(520, 1500);
      report.show();
      ASSERT_TRUE(test::waitUntil([&] { return !report.notifier()->state().isLoading; }));
      test::saveScreenshot(report, u"acute"_s, u"operative_report_"_s + suffix);
    }
    {
      SurgeryMilestonesDialog milestones(
          surgeries(),
          DialogArguments{{{u"caseId"_s, 31}, {u"caseLabel"_s, u"Surgical Case #31"_s}}});
      // The sheet is never shown, so it is sized by hand: expandedTo takes the larger value of
      // each dimension, and a hint of 400 by 300 would become 480 by 300.
      milestones.resize(milestones.sizeHint().expandedTo(QSize(480, 0)));
      test::saveScreenshot(milestones, u"acute"_s, u"surgery_milestones_dialog_"_s + suffix);
    }
    {
      // Without a caseId among the arguments the sheet has a label but no case to log to; the next
      // block renders it with case 31.
      ImplantLogDialog implants(surgeries(),
                                DialogArguments{{{u"caseLabel"_s, u"Inpatient #7"_s}}});
      implants.resize(implants.sizeHint().expandedTo(QSize(480, 0)));
      test::saveScreenshot(implants, u"acute"_s, u"implant_log_dialog_no_case_"_s + suffix);
    }
    {
      ImplantLogDialog implants(
          surgeries(),
          DialogArguments{{{u"caseId"_s, 31}, {u"caseLabel"_s, u"Surgical Case #31"_s}}});
      implants.resize(implants.sizeHint().expandedTo(QSize(480, 0)));
      test::saveScreenshot(implants, u"acute"_s, u"implant_log_dialog_"_s + suffix);
    }
    // Notifiers released by the widgets above go on the next turn of the event loop, so that turn
    // is run here before the next language builds its screens.
    QCoreApplication::processEvents();
    flushDeletes();
  }
}

TEST_F(TheatreScreenshotTest, TheatreBoardBookingAndClosure) {
  // Start times are taken from the current moment, so the active cases look freshly started on
  // whichever day the pictures are made.
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  // The data varies on purpose: room statuses come in lower and upper case, the case reference
  // appears as surgery_case and as surgery_case_id, and the first case has two recorded times
  // while the second has one.
  const ServerJson board{{"rooms", ServerJson::parse(R"([
        {"id": 1, "name": "OT-1 General", "status": "in_use"},
        {"id": 2, "name": "OT-2 Orthopaedics", "status": "sterile"},
        {"id": 3, "name": "OT-3 Obstetrics", "status": "cleaning"},
        {"id": 4, "name": "OT-4 Day Surgery", "status": "available"},
        {"id": 5, "name": "OT-5 Cardiac", "status": "OCCUPIED"}])")},
                         {"active_cases",
                          {{{"id", 501},
                            {"surgery_case", 1},
                            {"surgery_name", "Laparoscopic cholecystectomy"},
                            {"patient_name", "هدى صالح"},
                            {"ot_room_name", "OT-1 General"},
                            {"anesthesia_start", toStd(now)},
                            {"incision_time", toStd(now)}},
                           {{"id", 502},
                            {"surgery_case_id", 3},
                            {"surgery_name", "Inguinal hernia repair"},
                            {"patient_name", "Mona Hassan"},
                            {"ot_room_name", "OT-5 Cardiac"},
                            {"anesthesia_start", toStd(now)}}}}};
  server.on("GET", "/api/hospital/ot-board/", Reply::success(board));
  // This reply and the next one feed the booking dialog's lookups.
  server.on(
      "GET", "/api/catalog/doctors/",
      Reply::success(
          {{{"id", 7}, {"full_name", "Omar Nasser"}, {"specialization", "General Surgery"}}}));
  server.on(
      "GET", "/api/finance/surgery-packages/",
      Reply::success(
          {{{"id", 41}, {"name", "Cholecystectomy package"}, {"total_default_price", 450000}}}));
  // Shared by both language passes and local to the test, so it is gone before TearDown checks who
  // still holds the client.
  HospitalOperationsNotifier operations(
      {.channel = {.client = client, .outbox = outbox, .session = &session}});

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    {
      OtBoardScreen screen(router, &operations);
      screen.resize(720, 900);
      screen.show();
      // Not loading is no proof of a finished load, as it also holds before one has started; the
      // board itself must be present too.
      ASSERT_TRUE(test::waitUntil(
          [&] { return operations.state().otBoard.has_value() && !operations.state().isLoading; }));
      QCoreApplication::processEvents();
      test::saveScreenshot(screen, u"acute"_s, u"ot_board_"_s + suffix);
    }
    {
      ScheduleSurgeryDialog dialog({.repository = surgeries(), .operations = operations});
      dialog.resize(560, 960);
      dialog.show();
      ASSERT_TRUE(test::waitUntil([&] { return !dialog.isLoadingLookups(); }));
      // The name is entered once the lookups are in, so the picture shows a partly filled form
      // with its choices loaded.
      dialog.procedureField()->setText(u"Laparoscopic cholecystectomy"_s);
      test::saveScreenshot(dialog, u"acute"_s, u"schedule_surgery_dialog_"_s + suffix);
    }
    {
      // This widget is told its language by a flag, true for Arabic, besides the setLanguage call
      // above.
      CaseClosureConfirmation confirmation(QLatin1String(language) == u"ar");
      confirmation.resize(confirmation.sizeHint().expandedTo(QSize(440, 0)));
      test::saveScreenshot(confirmation, u"acute"_s, u"ot_case_closure_confirmation_"_s + suffix);
    }
    QCoreApplication::processEvents();
    flushDeletes();
  }
}

}  // namespace
}  // namespace hc
