// Renders the ward map (matrix at 900 and 1280 pixels), its bed panel for an
// occupied bed, the same bed after its patient's discharge and a free bed, and
// both discharge sheets, in Arabic and English,
// into <build>/test-output/inpatient/ for people to look at.

#include "ward_map_fixture.h"

#include "features/inpatient/data/barcode_administration.h"
#include "features/inpatient/state/inpatient_notifier.h"
#include "features/inpatient/ui/bed_board_screen.h"
#include "features/inpatient/ui/bed_board_sheets.h"
#include "features/inpatient/ui/bed_grid_tab.h"
#include "features/inpatient/ui/bedside_vitals_sheet.h"
#include "features/inpatient/ui/direct_admission_tab.h"
#include "features/inpatient/ui/discharge_dialog.h"
#include "features/inpatient/ui/er_triage_tab.h"
#include "features/inpatient/ui/inpatient_chart_screen.h"
#include "features/inpatient/ui/inpatient_directory_screen.h"

#include <QTabWidget>
#include "features/inpatient/ui/nursing_station_screen.h"
#include "features/inpatient/ui/nursing_terminal_screen.h"
#include "features/inpatient/ui/ward_blueprint_view.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/fake_barcode_scanner.h"

#include "core/async.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "support/test_output.h"

#include <QApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// The pictures are judged by people. What can fail here is a state that is not reached in time or
// a file that comes out empty, so each picture is taken after a wait for the data it should show
// wherever that data is loaded late.
class WardMapScreenshotTest : public test::WardMapFixture {
 protected:
  void SetUp() override {
    WardMapFixture::SetUp();
    // Fixes the brightness so that the pictures do not depend on the theme a previous test left
    // behind. The theme is applied to the whole application, which is why TearDown has to undo it.
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    // The sums agree: 1200 + 35 + 4 × 65 = 1495, and 1495 less the insurance share of 300 leaves
    // 1195 for the patient. The last item gives a unit price and no total, so the sheet is also
    // drawn with that form of row.
    Json charges{{"total_gross", 1495},
                 {"insurance_share", 300},
                 {"patient_share", 1195},
                 {"items", Json::array({{{"name", "Bed day"},
                                         {"category", "Accommodation"},
                                         {"quantity", 2},
                                         {"total_price", 1200}},
                                        {{"name", "Complete blood count"},
                                         {"category", "Laboratory"},
                                         {"quantity", 1},
                                         {"total_price", 35}},
                                        {{"name", "Ceftriaxone 1 g IV"},
                                         {"category", "Pharmacy"},
                                         {"quantity", 4},
                                         {"unit_price", 65}}})}};
    // P-1 is the patient id that stats() gives to bed 1.
    server.on("GET", u"/api/hospital/billing/patient/P-1/unbilled-charges/"_s,
              Reply::success(charges));
    server.on("GET", u"/api/hospital/beds/1/telemetry/"_s,
              Reply::success(telemetry("Mona Hassan")));
    server.on("GET", u"/api/hospital/beds/2/telemetry/"_s, Reply::success(Json::object()));
  }
  void TearDown() override {
    // Style sheet, palette and font belong to the application and would carry over into the next
    // test.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    WardMapFixture::TearDown();
  }
  static void settle() {
    // Handling one event can post another, such as a layout followed by a repaint, so one pass may
    // not be enough before the picture.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  void save(QWidget& widget, const QString& name, const char* language) {
    settle();
    // The language becomes the end of the name, as in ward_map_900_ar, so the second round does
    // not overwrite the first.
    const QString file =
        test::saveScreenshot(widget, u"inpatient"_s, name + u'_' + QLatin1String(language));
    // QFileInfo reports size 0 for a file that does not exist, so a failed write is caught too.
    EXPECT_TRUE(QFileInfo(file).size() > 0) << name.toStdString();
  }

  // Both initialisers run when the fixture object is built, before SetUp applies the theme, so
  // they hold the values from before this test.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(WardMapScreenshotTest, MapPanelAndSheetsInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    // Set before any widget of the round is created, so texts and layout direction are right from
    // the start.
    setLanguage(language);
    for (const int width : {900, 1280}) {
      openMap(width);
      screen->setViewMode(WardMapViewMode::tacticalMatrix);
      save(*screen, u"ward_map_%1"_s.arg(width), language);
      // Each width gets a screen of its own, and the old one goes before openMap replaces the
      // pointer.
      delete screen.data();
    }
    openMap(1280);
    screen->selectBed(boardBed(1));
    // Waits for the telemetry itself, because the picture is meant to show the patient and the
    // vitals.
    ASSERT_TRUE(test::waitUntil([this] { return screen->bedTelemetry().has_value(); }));
    save(*screen, u"bed_panel_occupied"_s, language);
    // The next board: the patient was discharged, the bed went to cleaning.
    Json discharged = stats();
    discharged["beds"][0] = bedRow(1, "cleaning", "ICU East", "ICU-1");
    server.on("GET", u"/api/hospital-stats/"_s, Reply::success(discharged));
    // Reloads at once instead of moving the clock. The bed stays selected, so the open panel goes
    // from the occupied state to the one after the discharge.
    test::await(screen->reloadBoard());
    ASSERT_TRUE(test::waitUntil(
        [this] { return screen->selectedBed()->status == BedOccupancyStatus::cleaning; }));
    save(*screen, u"bed_panel_after_discharge"_s, language);
    // Puts the occupied bed 1 back. The discharge sheets below work on admission 501 from the same
    // board, and the next language starts from it again.
    server.on("GET", u"/api/hospital-stats/"_s, Reply::success(stats()));
    test::await(screen->reloadBoard());
    // Bed 2 is the free one, and its telemetry is an empty object, so the wait is for the end of
    // loading and not for a patient.
    screen->selectBed(boardBed(2));
    ASSERT_TRUE(test::waitUntil([this] { return !screen->isTelemetryLoading(); }));
    save(*screen, u"bed_panel_free"_s, language);
    delete screen.data();

    // A plain window for the sheets to open over. It lives on the stack, so it goes at the end of
    // each round, after both sheets have been dismissed.
    QWidget host;
    host.resize(900, 900);
    host.show();
    SheetOptions options;
    options.transparent = true;
    options.scrollControlled = true;
    auto* billing = new DischargeBillingDialog({.board = board, .actions = actions},
                                               {501, QString(), u"Inpatient #501"_s, u"IPD"_s});
    sheet = BottomSheet::open(&host, billing, options);
    // Before this phase the charges are still on their way and the picture would lack the amounts.
    ASSERT_TRUE(test::waitUntil(
        [billing] { return billing->phase() == DischargeBillingDialog::Phase::loaded; }));
    save(host, u"discharge_billing"_s, language);
    sheet->dismiss();
    // Deletions put off with deleteLater wait for an event loop that this test does not return to,
    // so they are carried out here. Otherwise the old sheet could still be on the host when the
    // next one is drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    options.scrollControlled = false;
    sheet = BottomSheet::open(&host, new DischargeDialog(board, 501), options);
    // Saves the host and not the dialog, so the picture has the sheet in its place over the
    // window.
    save(host, u"discharge"_s, language);
    sheet->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(WardMapScreenshotTest, NursingStationAndVitalsSheetInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    auto* station = new NursingStationScreen(router, board);
    // The station has no member in the fixture, so this pointer tracks it and the delete at the
    // end of the round is harmless if it has already gone.
    QPointer<NursingStationScreen> held(station);
    station->resize(900, 760);
    station->show();
    // The beds are waited for first: before the load begins the board is not loading either, and
    // the second wait alone would pass too early.
    ASSERT_TRUE(test::waitUntil([this] { return board.state().beds.size() == 5; }));
    ASSERT_TRUE(test::waitUntil([this] { return !board.state().isLoading; }));
    save(*station, u"nursing_station"_s, language);
    // The sheet opens over the station, so saving the station catches both. It is kept in the
    // fixture's member so that TearDown can remove it if the test stops early.
    sheet = openBedsideVitalsSheet(station, board, boardBed(1));
    save(*station, u"bedside_vitals"_s, language);
    sheet->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete held.data();
  }
}

TEST_F(WardMapScreenshotTest, BlueprintAndItsTransferConfirmationInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    // Starts in the blueprint because the transfer below goes through the view returned by
    // blueprint().
    openMap(1280, WardMapViewMode::architecturalBlueprint);
    save(*screen, u"ward_blueprint"_s, language);
    // The transfer waits for an answer to its confirmation, so awaiting it here would block before
    // the picture could be taken. Bed 1 is occupied and bed 2 free, which makes this a move that
    // needs confirming.
    fireAndForget(screen->blueprint()->transferByDrop(boardBed(1), boardBed(2)));
    // The dialog has to be there as soon as the call returns, since no events are processed in
    // between.
    ASSERT_NE(screen->findChild<BedTransferConfirmDialog*>(), nullptr);
    save(*screen, u"ward_blueprint_transfer"_s, language);
    // Dismissed without a confirmation: the picture needs just the question, and the test
    // registers no answer for a transfer request.
    CentredDialog::dismissOf(screen->findChild<BedTransferConfirmDialog*>());
    // Removes the dialog while its screen still exists, before the screen itself is deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete screen.data();
  }
}

TEST_F(WardMapScreenshotTest, MedicationScannerOverlayAndAlertInBothLanguages) {
  test::ScopedBarcodeScanner scanners(true);
  // A refusal sent with HTTP 200, so the alert comes from the body. The 300 ms leave time to save
  // the processing picture before the answer arrives.
  server.on("POST", u"/api/hospital/inpatient/501/administer-barcode/"_s,
            Reply::json(200, Json{{"status", "error"},
                                  {"message", "Package expired: administration blocked."}})
                .after(std::chrono::milliseconds(300)));
  // Lends the fixture's client through an empty deleter, as the fixture does for the bed actions.
  // One repository serves the terminals of both languages.
  auto administrations = std::make_shared<BarcodeAdministrationRepository>(
      std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
      test::LoopbackServer::testSigningKey(), clock);
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    QPointer<NursingTerminalScreen> terminal = new NursingTerminalScreen(
        nullptr,
        {.admissionId = 501, .patientName = u"Mona Hassan"_s, .administrations = administrations});
    terminal->resize(900, 760);
    terminal->show();
    save(*terminal, u"emar_scanner"_s, language);
    // Plays the part of the camera and hands over a code. last() is the scanner made most
    // recently, which belongs to the terminal just opened.
    scanners.last()->detect({u"MED-00123-A"_s});
    // Has to come straight after the detection, while the request is still out; a wait here would
    // show the alert instead.
    save(*terminal, u"emar_scanner_processing"_s, language);
    // The alert appears when the refusal has come back, which ends the processing state.
    ASSERT_TRUE(test::waitUntil([&terminal] { return terminal->safetyAlert() != nullptr; }));
    save(*terminal, u"emar_safety_alert"_s, language);
    delete terminal.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(WardMapScreenshotTest, InpatientDirectoryInBothLanguages) {
  // The second patient has no name, and the bed number is a number instead of text, so the
  // directory is also drawn with incomplete and differently typed data.
  server.on("GET", u"/api/hospital/patients/"_s,
            Reply::success(Json::array({{{"id", 501},
                                         {"patient_name", "Mona Hassan"},
                                         {"ward_name", "ICU East"},
                                         {"bed_number", "ICU-1"},
                                         {"admitted_at", "2026-03-04T09:00:00Z"}},
                                        {{"id", 502},
                                         {"ward_name", "General Ward A"},
                                         {"bed_number", 5},
                                         {"admitted_at", "2026-03-05T11:30:00Z"}}})));
  // Declared before the screens that take it, and used again by the charts further down, so it
  // outlives all of them.
  InpatientNotifier inpatients(std::make_shared<InpatientDirectoryRepository>(channel()),
                               [] { return false; });
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    QPointer<InpatientDirectoryScreen> directory = new InpatientDirectoryScreen(router, inpatients);
    directory->resize(1000, 640);
    directory->show();
    // Both rows must be in and the loading over, or the picture could catch a half-filled list.
    ASSERT_TRUE(test::waitUntil([&inpatients] {
      return inpatients.state().inpatients.size() == 2 && !inpatients.state().isLoading;
    }));
    save(*directory, u"inpatient_directory"_s, language);
    delete directory.data();
  }
  // Registered after the directory part because nothing before this point opens a chart. The round
  // holds one full set of vitals and a note, so the tabs have something to show.
  server.on("GET", u"/api/hospital/inpatient/chart/501/"_s,
            Reply::success(Json{
                {"patient",
                 {{"full_name", "Mona Hassan"},
                  {"allergies", "Penicillin"},
                  {"chronic_conditions", "Asthma"}}},
                {"ward_name", "ICU East"},
                {"bed_number", "ICU-1"},
                {"admitting_doctor_name", "Khaled Nasser"},
                {"admission_reason", "Pneumonia"},
                {"ward_rounds", Json::array({{{"recorded_at", "2026-03-04T09:15:00"},
                                              {"recorded_by_name", "Nurse Huda"},
                                              {"temperature", 38.2},
                                              {"systolic_bp", 118},
                                              {"diastolic_bp", 76},
                                              {"pulse_rate", 96},
                                              {"oxygen_saturation", 95},
                                              {"clinical_notes", "Febrile, fluids started."}}})},
                {"active_medications", Json::array({{{"medication_name", "Ceftriaxone"},
                                                     {"dosage", "1 g"},
                                                     {"route", "IV"},
                                                     {"frequency", "Every 12 hours"}}})}}));
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    QPointer<InpatientChartScreen> chart = new InpatientChartScreen(inpatients, 501);
    chart->resize(900, 640);
    chart->show();
    // The chart is held by the notifier and not by the screen, so the wait reads it there.
    ASSERT_TRUE(test::waitUntil([&inpatients] {
      return inpatients.state().chart.has_value() && !inpatients.state().isLoading;
    }));
    // The index goes into the file name, which gives inpatient_chart_0 to inpatient_chart_2 for
    // each language.
    for (int tab = 0; tab < 3; ++tab) {
      chart->tabs()->setCurrentIndex(tab);
      save(*chart, u"inpatient_chart_%1"_s.arg(tab), language);
    }
    delete chart.data();
  }
}

TEST_F(WardMapScreenshotTest, BedBoardTabsAndSheetsInBothLanguages) {
  // One red and one green case, so the picture shows two triage levels side by side.
  server.on("GET", u"/api/hospital/er/triage/"_s,
            Reply::success(Json::array({{{"id", 31},
                                         {"patient", {{"full_name", "Omar Saeed"}}},
                                         {"triage_level", "red"},
                                         {"chief_complaint", "Crushing chest pain since an hour"}},
                                        {{"id", 32},
                                         {"patient", {{"full_name", "Huda Ali"}}},
                                         {"triage_level", "green"},
                                         {"chief_complaint", "Sprained ankle"}}})));
  InpatientNotifier inpatients(std::make_shared<InpatientDirectoryRepository>(channel()),
                               [] { return false; });
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    QPointer<BedBoardScreen> bedBoard = new BedBoardScreen(board, inpatients);
    bedBoard->resize(900, 860);
    bedBoard->show();
    // Three things have to be ready: the board load over, the tiles built from it, and both
    // emergency cases, which come from a request of their own.
    ASSERT_TRUE(test::waitUntil([&bedBoard, this] {
      return !board.state().isLoading && !bedBoard->gridTab()->tiles().empty() &&
             board.state().erCases.size() == 2;
    }));
    save(*bedBoard, u"bed_board"_s, language);
    // Bed 1 is occupied, so the sheet is drawn with the actions for a patient in the bed.
    bedBoard->openBedActions(boardBed(1));
    save(*bedBoard, u"bed_board_bed_sheet"_s, language);
    // openBedActions is called here without a sheet to hold on to, so the sheet is reached from
    // its content: find the widget inside, then ask for the BottomSheet around it. The other two
    // sheets below are closed the same way.
    BottomSheet::of(bedBoard->findChild<BedActionSheet*>())->dismiss();
    // The closed sheet has to be gone before the next one opens, or it could show up in that
    // picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bedBoard->openTransfer(501);
    save(*bedBoard, u"bed_board_transfer_sheet"_s, language);
    BottomSheet::of(bedBoard->findChild<BedTransferSheet*>())->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The tab must be the current one, since a hidden page would not be in the picture.
    bedBoard->tabs()->setCurrentWidget(bedBoard->triageTab());
    // Expanded first so that the picture shows the details of the case. The wait for both cases
    // above makes sure that there is a card at index 0.
    bedBoard->triageTab()->cards()[0]->setExpanded(true);
    save(*bedBoard, u"bed_board_er_triage"_s, language);
    bedBoard->triageTab()->openAdmission(bedBoard->triageTab()->cards()[0]->erCase());
    save(*bedBoard, u"bed_board_er_admission"_s, language);
    BottomSheet::of(bedBoard->findChild<ErCaseAdmissionSheet*>())->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    bedBoard->tabs()->setCurrentWidget(bedBoard->admissionTab());
    // Bed 2 is the free bed on the board, so the form is drawn with a bed that can take a patient.
    bedBoard->admissionTab()->chooseBed(2);
    save(*bedBoard, u"bed_board_admit"_s, language);
    // Deleted before the next round builds its own board screen in the other language.
    delete bedBoard.data();
  }
}

}  // namespace
}  // namespace hc
