// Renders the accession station (placeholder and tube card), the HIL
// dialog, the label reprint sheet, the four quick-action dialogs, the
// requisition dossier (loaded and failed), the cumulative report and the
// QC chart with its run sheet, the analyzers with their form and frame
// simulator, and the report viewer over a PDF in Arabic and English into <build>/test-output/lab/
// for people to look at.

#include "features/lab/ui/accession_screen.h"
#include "features/lab/ui/analyzer_screen.h"
#include "features/lab/ui/blood_bank_screen.h"
#include "features/lab/ui/blood_donor_screen.h"
#include "features/lab/ui/cumulative_report_screen.h"
#include "features/lab/ui/dilution_dialog.h"
#include "features/lab/ui/emergency_blood_release_dialog.h"
#include "features/lab/ui/hil_indices_dialog.h"
#include "features/lab/ui/kirby_bauer_sheet.h"
#include "features/lab/ui/lab_report_viewer_screen.h"
#include "features/lab/ui/lis_dossier_screen.h"
#include "features/lab/ui/microbiology_screen.h"
#include "features/lab/ui/qc_screen.h"
#include "features/lab/ui/reject_specimen_sheet.h"
#include "features/lab/ui/whonet_incubation_screen.h"

#include "core/async.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "lab_test_fixture.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/await.h"
#include "support/fake_barcode_scanner.h"
#include "support/test_output.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Builds each laboratory screen in one shared window, first in Arabic and then in English, and
// saves a picture of each state. The tests register their server replies first; each round then
// creates a screen, waits for its data where it loads some, saves, closes any overlay and deletes
// the screen before the next one is built. The checks cover little more than that loading ended
// and that the image file has content, so a layout mistake shows only in the pictures. The theme
// is set for the whole application and is undone after each test.
class LabScreenshotTest : public test::LabTest {
 protected:
  // Brightness is fixed to light so the pictures do not depend on the theme that was active
  // before.
  void SetUp() override {
    LabTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // The application-wide style, palette and font are restored before the base fixture is torn
  // down, so the theme does not leak into later tests.
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    LabTest::TearDown();
  }
  // Member initialisers run while the fixture is constructed, before SetUp(), so these two hold
  // the values from before the theme was applied.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();

  // Pending events run first so that layout and repainting are done before the capture. The
  // language becomes a suffix, as in qc_chart_ar and qc_chart_en; without it the second round
  // would overwrite the first.
  void save(const QString& name, const char* language) {
    QCoreApplication::processEvents();
    const QString path =
        test::saveScreenshot(window, u"lab"_s, name + u'_' + QString::fromLatin1(language));
    // QFileInfo reports size 0 for a file that does not exist, so this also catches a save that
    // failed.
    EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
  }
  // Dismisses sheets and dialogs alike, so a test need not know which kind it opened. The flush
  // then deletes them, which keeps them out of the next picture.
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
  // The lookup answers with a list and the receive call with a single object, but both carry the
  // same tube. Its id 5 matches the path of the receive call and the id handed to the overlays
  // below.
  server.on("GET", u"/api/lis/accessions/"_s, Reply::json(200, ServerJson::array({tube})));
  server.on("POST", u"/api/lis/accessions/5/receive-tube/"_s, Reply::json(200, tube));
  window.resize(760, 820);
  test::ScopedBarcodeScanner scanners(false);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = std::string_view(language) == "ar";
    // The controller moves into the screen, so from here on it is reached through
    // screen->controller().
    auto* screen =
        new AccessionScreen(std::make_unique<AccessionController>(accessions()), nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
    save(u"station_placeholder"_s, language);

    screen->findChild<QLineEdit*>(u"barcodeField"_s)->setText(u"ACC-2026-00417"_s);
    QTest::keyClick(screen->findChild<QLineEdit*>(u"barcodeField"_s), Qt::Key_Return);
    // The state is a variant, and holding AccessionLoaded means that the lookup started by the
    // Return key has come back. Saving earlier could catch the station without its tube.
    ASSERT_TRUE(test::waitUntil([screen] {
      return std::holds_alternative<AccessionLoaded>(screen->controller().state());
    }));
    save(u"station_tube_card"_s, language);

    // The overlays open in the same window, so each is closed before the next one opens; otherwise
    // it would still be seen in the following picture.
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

TEST_F(LabScreenshotTest, DossierAndCumulativeReportInBothLanguages) {
  // The value is passed as JSON so that a result can be a number, such as 7.2, or text, such as
  // "182". Without a flag the key is left out altogether instead of being sent as null.
  const auto result = [](long long id, const char* name, const char* code, ServerJson value,
                         std::optional<const char*> flag) {
    ServerJson r{{"id", id},         {"analyte_name", name},          {"analyte_code", code},
                 {"unit", "mmol/L"}, {"analyzer_name", "Cobas c311"}, {"numeric_value", value}};
    if (flag) r["flag"] = *flag;
    return r;
  };
  ServerJson tube = test::tubeJson(5, "ACC-2026-00417");
  ServerJson hbsag{
      {"id", 55}, {"analyte_name", "HBsAg"}, {"qualitative_value", "Non-reactive"}, {"flag", "N"}};
  // The results differ in shape on purpose: plain numbers, Glucose with its number sent as text,
  // HBsAg with only a qualitative value, and Chloride without a flag.
  tube["results"] = {result(51, "Potassium", "K", 7.2, "HH"),
                     result(52, "Sodium", "NA", 128, "L"),
                     result(53, "Glucose", "GLU", "182", "H"),
                     result(54, "Creatinine", "CREA", 2.4, "D"),
                     hbsag,
                     result(56, "Chloride", "CL", 101, std::nullopt)};
  const ServerJson dossier{
      {"id", 12},
      {"requisition_number", "REQ-2026-000012"},
      {"status", "in_progress"},
      {"priority", "STAT"},
      {"patient", {{"full_name", "Ahmed Ali Saleh"}, {"phone", "777123456"}}},
      {"ordering_doctor", {{"full_name", "Dr. Huda Nasser"}, {"specialty_display", "Nephrology"}}},
      {"specimens", {tube}}};
  const auto row = [](const char* name, const char* value, const char* range, const char* flag,
                      const char* display) {
    return ServerJson{{"analyte_name", name},     {"value", value}, {"unit", "mg/dL"},
                      {"reference_range", range}, {"flag", flag},   {"flag_display", display}};
  };
  // The rows are grouped under two department names, so the picture has more than one section to
  // lay out, and one row's value is a word instead of a number.
  const ServerJson report{
      {"report_id", "CR-2026-000012"},
      {"patient",
       {{"full_name", "Ahmed Ali Saleh"}, {"gender", "Male"}, {"age", 46}, {"blood_group", "O+"}}},
      {"ordering_physician", {{"name", "Dr. Huda Nasser"}}},
      {"analytical_results_by_department",
       {{"Clinical Chemistry",
         {row("Potassium", "7.2", "3.5 - 5.1", "HH", "Panic High"),
          row("Glucose", "182", "70 - 110", "H", "High"),
          row("Urea", "32", "15 - 45", "N", "Normal")}},
        {"Serology", {row("HBsAg", "Non-reactive", "Non-reactive", "N", "Normal")}}}}};
  server.on("GET", u"/api/lis/requisitions/12/workbench-dossier/"_s, Reply::json(200, dossier));
  // Requisition 13 answers with a server error, which lets the loop below produce the failed
  // dossier as well as the loaded one.
  server.on("GET", u"/api/lis/requisitions/13/workbench-dossier/"_s, Reply::error(500, u"x"_s));
  server.on("GET", u"/api/lis/requisitions/12/cumulative-report/"_s, Reply::json(200, report));
  window.resize(760, 900);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (const qint64 id : {12, 13}) {
      auto controller =
          std::make_unique<LisWorkbenchController>(serviceLocator().get<LisReportRepository>());
      // Taken before the move, after which the unique_ptr is null. The screen then owns the
      // controller, so this pointer is valid only until the screen is deleted.
      LisWorkbenchController* watched = controller.get();
      // Starts the load without awaiting it; progress is followed through the controller's state
      // instead.
      fireAndForget(controller->loadDossier(id));
      auto* screen = new LisDossierScreen(std::move(controller), id, lis(), nullptr, &window);
      screen->setGeometry(window.rect());
      screen->show();
      // Waits for the end of loading, not for success, so one condition serves both ids: 12 ends
      // loaded and 13 ends failed.
      ASSERT_TRUE(test::waitUntil(
          [watched] { return !std::holds_alternative<WorkbenchLoading>(watched->state()); }));
      save(id == 12 ? u"dossier_loaded"_s : u"dossier_failed"_s, language);
      delete screen;
    }
    // Unlike the dossier, this screen is given the repository and loads its report by itself, so
    // the test only waits for isLoading() to turn false.
    auto* screen = new CumulativeReportScreen(12, serviceLocator().get<LisReportRepository>(),
                                              nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
    ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    save(u"cumulative_report"_s, language);
    delete screen;
  }
}

TEST_F(LabScreenshotTest, QcChartAndRunSheetInBothLanguages) {
  const ServerJson lot{{"id", 1},
                       {"name", "Lyphochek Chemistry L1"},
                       {"lot_number", "LOT-26481"},
                       {"analyte_name", "Glucose"},
                       {"target_mean", "100.0"},
                       {"standard_deviation_sd", "4.0"}};
  ServerJson runs = ServerJson::array();
  const double values[] = {101.2, 98.4, 103.1, 96.8, 108.9, 113.4};
  // Serves as the run's id and as the last digit of its date, so the six values fall on 2026-03-01
  // to 2026-03-06. The date text holds only a single digit: a tenth value would give
  // "2026-03-010", and a ninth would already share its id with the extra run added after the loop.
  int day = 1;
  for (const double value : values) {
    // Distance from the target mean in standard deviations, rounded to two decimals. For example,
    // 98.4 gives -1.6 / 4 = -0.4, and 113.4 gives 13.4 / 4 = 3.35. Only the latter is above 3, so
    // it alone is marked rejected and carries the violation.
    const double z = std::round((value - 100.0) / 4.0 * 100) / 100;
    ServerJson run{{"id", day},
                   {"analyzer_name", "Cobas c311"},
                   {"value", value},
                   {"z_score", z},
                   {"is_rejected", z > 3},
                   {"westgard_violation", z > 3 ? "1-3s" : ""},
                   {"run_at", "2026-03-0" + std::to_string(day) + "T07:45:00Z"},
                   {"tech_name", "Lab Tech"}};
    runs.push_back(run);
    ++day;
  }
  runs.push_back({{"id", 9}, {"is_rejected", true}});  // nothing but the verdict
  server.on("GET", u"/api/lis/qc-lots/"_s, Reply::json(200, ServerJson::array({lot})));
  server.on("GET", u"/api/lis/analyzers/"_s,
            Reply::json(200, ServerJson::array({{{"id", 1}, {"name", "Cobas c311"}}})));
  server.on("GET", u"/api/lis/qc-runs/"_s, Reply::json(200, runs));
  // The run sheet is saved right after it opens, so an animation could be caught part of the way.
  BottomSheet::setAnimationDuration(0);
  window.resize(820, 1100);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    auto* screen = new QcScreen(serviceLocator().get<LabApiRepository>(), nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
    // The end of loading alone would not prove that there are runs to draw, so the wait also asks
    // for a list that is not empty.
    ASSERT_TRUE(
        test::waitUntil([screen] { return !screen->isLoading() && !screen->runs().empty(); }));
    save(u"qc_chart"_s, language);
    screen->openQcRunSheet();
    save(u"qc_run_sheet"_s, language);
    closeOverlays();
    delete screen;
  }
}

TEST_F(LabScreenshotTest, AnalyzersFormAndSimulatorInBothLanguages) {
  // The first analyzer has every field, while the second lacks the model, address and port, so the
  // picture shows a full entry beside a sparse one.
  const ServerJson analyzers = ServerJson::array({{{"id", 1},
                                                   {"name", "Cobas c311"},
                                                   {"model_number", "Roche c311"},
                                                   {"serial_number", "C311-55821"},
                                                   {"ip_address", "192.168.1.150"},
                                                   {"port", 5000},
                                                   {"status", "online"}},
                                                  {{"id", 2},
                                                   {"name", "Sysmex XN-550"},
                                                   {"serial_number", "XN-10442"},
                                                   {"status", "offline"}}});
  server.on("GET", u"/api/lis/analyzers/"_s, Reply::json(200, analyzers));
  BottomSheet::setAnimationDuration(0);
  window.resize(820, 900);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    auto* screen = new AnalyzerScreen(serviceLocator().get<LabApiRepository>(), nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
    ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    save(u"analyzers"_s, language);
    screen->openConnectAnalyzerSheet();
    save(u"analyzer_connect_sheet"_s, language);
    closeOverlays();
    // The argument is the id of the first analyzer in the reply above.
    screen->openAstmFrameSimulator(1);
    save(u"astm_frame_simulator"_s, language);
    closeOverlays();
    delete screen;
  }
}

TEST_F(LabScreenshotTest, TransfusionAndMicrobiologyInBothLanguages) {
  // The id also ends two of the strings: unit 2 gets the number "W0000 26 400502" and the date
  // 2027-01-02. It must stay a single digit, or the date would be malformed. The volume is JSON so
  // that 450 and 470.5 can both be sent as they are.
  const auto unit = [](long long id, const char* group, const char* status, ServerJson volume) {
    return ServerJson{{"id", id},
                      {"isbt_128_din", "W0000 26 40050" + std::to_string(id)},
                      {"product_code", "E0336V00"},
                      {"blood_group", group},
                      {"expiration_date", "2027-01-0" + std::to_string(id) + "T00:00:00Z"},
                      {"volume_ml", volume},
                      {"status", status}};
  };
  // The fourth unit is written out by hand because the lambda would fill in every field; it has
  // only an id and a number, which shows how a unit without group, date, volume or status is
  // drawn.
  server.on("GET", u"/api/lis/blood-bank/units/"_s,
            Reply::json(200, ServerJson::array(
                                 {unit(1, "O-", "available", 450),
                                  unit(2, "A+", "available", 470.5), unit(3, "B+", "reserved", 300),
                                  ServerJson{{"id", 4}, {"isbt_128_din", "W0000 26 400504"}}})));
  // Accepts the donor in the first round. The loop below replaces this reply with a deferral and
  // then puts an accepting one back.
  server.on("POST", u"/api/lis/transfusion/donors/screen/"_s,
            Reply::json(200, {{"status", "ACCEPTED"},
                              {"donor", "Salma Omar"},
                              {"isbt_din", "W0000 26 400505"},
                              {"blood_group", "O+"},
                              {"unit_status", "quarantine"}}));
  const auto ast = [](const char* antibiotic, ServerJson mic, const char* sir) {
    return ServerJson{
        {"antibiotic_name", antibiotic}, {"mic_value", mic}, {"sir_interpretation", sir}};
  };
  // The first culture has an organism and four antibiotic results. The second has an empty
  // organism name and no result list at all, so the picture also covers a culture with nothing
  // found yet. The MIC values are text because one of them, "<=0.25", is not a plain number.
  server.on(
      "GET", u"/api/lis/microbiology/"_s,
      Reply::json(200, ServerJson::array(
                           {{{"id", 71},
                             {"specimen_barcode", "ACC-1002"},
                             {"source", "Blood"},
                             {"organism_identified", "Escherichia coli"},
                             {"ast_results",
                              {ast("Ampicillin", "32", "R"), ast("Ciprofloxacin", "0.25", "S"),
                               ast("Ceftriaxone", "2", "I"), ast("Meropenem", "<=0.25", "S")}}},
                            {{"id", 73},
                             {"specimen_barcode", "ACC-1003"},
                             {"source", "Wound swab"},
                             {"organism_identified", ""}}})));
  BottomSheet::setAnimationDuration(0);
  window.resize(820, 980);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    auto* bank = new BloodBankScreen(serviceLocator().get<BloodBankRepository>(), nullptr, &window);
    bank->setGeometry(window.rect());
    bank->show();
    ASSERT_TRUE(test::waitUntil([bank] { return !bank->isLoading(); }));
    save(u"blood_bank"_s, language);
    // Calling front() on an empty list would be undefined, so the wait above has to come first;
    // the reply then supplies four units.
    bank->openCrossmatchSheet(bank->units().front());
    save(u"crossmatch_sheet"_s, language);
    closeOverlays();
    delete bank;

    auto* donors = new BloodDonorScreen(serviceLocator().get<LisServicesRepository>(), clock,
                                        nullptr, &window);
    donors->setGeometry(window.rect());
    donors->show();
    save(u"blood_donor_form"_s, language);
    donors->findChild<QLineEdit*>(u"donorNameField"_s)->setText(u"Salma Omar"_s);
    donors->findChild<QLineEdit*>(u"donorNationalIdField"_s)->setText(u"01-2345678"_s);
    // Awaiting the submission means that the reply has been handled when the call returns, so the
    // result can be saved without a further wait.
    test::await(donors->submitDonorScreening());
    save(u"blood_donor_accepted"_s, language);
    // Registering the same method and path again changes the answer, so sending the same form a
    // second time now ends in a deferral.
    server.on(
        "POST", u"/api/lis/transfusion/donors/screen/"_s,
        Reply::json(200, {{"status", "DEFERRED"}, {"reason", "Low haemoglobin (11.8 g/dL)"}}));
    test::await(donors->submitDonorScreening());
    save(u"blood_donor_deferred"_s, language);
    // Back to an accepting reply for the next language; otherwise the English round would show the
    // deferral in the picture meant for an accepted donor.
    server.on("POST", u"/api/lis/transfusion/donors/screen/"_s,
              Reply::json(200, {{"status", "ACCEPTED"},
                                {"isbt_din", "W0000 26 400505"},
                                {"blood_group", "O+"},
                                {"unit_status", "quarantine"}}));
    delete donors;

    auto* cultures =
        new MicrobiologyScreen(serviceLocator().get<MicrobiologyRepository>(), nullptr, &window);
    cultures->setGeometry(window.rect());
    cultures->show();
    ASSERT_TRUE(test::waitUntil([cultures] { return !cultures->isLoading(); }));
    save(u"microbiology"_s, language);
    delete cultures;

    auto* whonet =
        new WhonetIncubationScreen(serviceLocator().get<LisServicesRepository>(), nullptr, &window);
    whonet->setGeometry(window.rect());
    whonet->show();
    save(u"whonet_incubation"_s, language);
    delete whonet;
  }
}

TEST_F(LabScreenshotTest, ReportViewerInBothLanguages) {
  QByteArray pdf;
  {
    // The enclosing block matters: at its end the painter, the writer and the buffer are destroyed
    // in that order, which completes the document in pdf. Bytes read before then would be an
    // unfinished file.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(u"DejaVu Sans"_s, 14));
    painter.drawText(QPointF(60, 80), u"Cumulative Laboratory Report  REQ-2026-000012"_s);
    painter.drawText(QPointF(60, 120), u"Potassium      7.2 mmol/L     (3.5 - 5.1)   Panic High"_s);
    painter.drawText(QPointF(60, 150), u"Glucose        182 mg/dL      (70 - 110)    High"_s);
  }
  server.on("GET", u"/media/lab-reports/12.pdf"_s, Reply::text(200, pdf, "application/pdf"));
  window.resize(820, 900);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    // The address lies on the loopback server, so the real desktop view fetches and draws the PDF;
    // no fake view is installed in this test.
    auto* screen = new LabReportViewerScreen(server.baseUrl() + u"/media/lab-reports/12.pdf"_s,
                                             nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
    // Loading ends when the view reports its first finished page, so the picture is taken only
    // after the spinner has gone.
    ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    save(u"report_viewer"_s, language);
    delete screen;
  }
}

}  // namespace
}  // namespace hc
