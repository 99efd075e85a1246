// Renders the test dictionary (cards and empty state), the analyte editor,
// the interval dialog and the catalogue sync sheet in Arabic and English
// into <build>/test-output/lab_services/ for people to look at.

#include "features/lab_services/ui/ai_microscopy_screen.h"
#include "features/lab_services/ui/calculated_formulas_screen.h"
#include "features/lab_services/ui/catalog_sync_sheet.h"
#include "features/lab_services/ui/claim_scrubber_sheet.h"
#include "features/lab_services/ui/commissions_screen.h"
#include "features/lab_services/ui/panic_alerts_screen.h"
#include "features/lab_services/ui/pathology_screen.h"
#include "features/lab_services/ui/test_dictionary_screen.h"

#include "core/async.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab_services/data/commissions_repository.h"
#include "features/lab_services/data/pathology_repository.h"
#include "lab_services_test_fixture.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "support/fake_file_picker.h"
#include "support/test_output.h"

#include <QFileInfo>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Puts the lab screens, sheets and dialogs into known states and saves a picture of the window for
// each state and language. The pattern repeats: set the language, register the replies, build a
// screen over the window, wait until its data and cards are there, save, then close the overlays
// and delete the screen. The only check on a picture is that its file is not empty; the waits
// before it are what keep half-loaded screens out. Theme, palette and font are global to the
// application, so the fixture sets them and puts them back.
class LabServicesScreenshotTest : public test::LabServicesTest {
 protected:
  // The light theme is fixed so that the pictures do not depend on a theme left by an earlier
  // test.
  void SetUp() override {
    LabServicesTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // The application outlives the fixture, so a style left behind would change later tests. The
  // base class is torn down last, the reverse of SetUp().
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    LabServicesTest::TearDown();
  }
  // These initialisers run when the fixture is constructed, before SetUp() applies the theme, so
  // they hold the untouched palette and font.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();

  // Pending events are handled first, so that outstanding layout work is done before the window is
  // captured. The language ends the name, as in dictionary_ar. A file that was never written has
  // size 0 in QFileInfo and fails the check too.
  void save(const QString& name, const char* language) {
    QCoreApplication::processEvents();
    const QString path = test::saveScreenshot(window, u"lab_services"_s,
                                              name + u'_' + QString::fromLatin1(language));
    EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
  }
  // Sheets and dialogs are separate types and are searched for separately. The deletes are flushed
  // so that no closing overlay remains in the next picture or is found by a later lookup.
  void closeOverlays() {
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    for (auto* dialog : window.findChildren<CentredDialog*>()) dialog->dismiss();
    flushDeletes();
  }
};

// The three analytes differ on purpose: one has a single interval with a panic limit, one has two
// intervals by gender without limits, and one has none. The cards therefore show each of these
// layouts.
ServerJson demoDictionary() {
  const auto interval = [](const char* gender, double low, double high, ServerJson panicHigh) {
    return ServerJson{{"gender", gender},
                      {"normal_low", low},
                      {"normal_high", high},
                      {"panic_low", nullptr},
                      {"panic_high", panicHigh}};
  };
  const auto analyte = [](long long id, const char* name, const char* nameAr, const char* code,
                          const char* unit, const char* tube, ServerJson intervals) {
    return ServerJson{{"id", id},
                      {"name", name},
                      {"name_ar", nameAr},
                      {"short_code", code},
                      {"measurement_unit", unit},
                      {"primary_tube_color", tube},
                      {"reference_intervals", intervals}};
  };
  return {{"results",
           {analyte(1, "Glucose (Fasting)", "سكر الدم الصائم", "GLU", "mg/dL", "FLUORIDE",
                    {interval("B", 70, 110, 400)}),
            analyte(2, "HDL Cholesterol", "الكوليسترول النافع", "HDL", "mg/dL", "SST",
                    {interval("M", 40, 60, nullptr), interval("F", 50, 60, nullptr)}),
            analyte(3, "Complete Blood Count", "تعداد الدم الكامل", "CBC", "cells/uL", "EDTA",
                    ServerJson::array())}}};
}

TEST_F(LabServicesScreenshotTest, DictionaryEditorIntervalDialogAndSyncSheetInBothLanguages) {
  window.resize(820, 900);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    // The language is compared as a string_view, because == on two const char pointers would
    // compare addresses and not text.
    const bool arabic = std::string_view(language) == "ar";
    // Registered inside the loop because the end of each pass replaces this reply with an empty
    // list.
    server.on("GET", u"/api/lis/analytes/"_s, Reply::json(200, demoDictionary()));
    auto* screen = new TestDictionaryScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    // The end of loading is not enough: the lazy list builds its cards later, and a picture taken
    // in between would show an empty list.
    ASSERT_TRUE(test::waitUntil([screen] {
      auto* list = screen->findChild<LazyListView*>(u"analyteList"_s);
      return !screen->isLoading() && slotCards(*list).size() == 3;
    }));
    save(u"dictionary"_s, language);

    // The editor and the interval dialog are opened on the first analyte, the one with a filled
    // interval. Each overlay is closed again before the next is opened, so no picture shows two.
    screen->openEditor(screen->analytes().front());
    save(u"analyte_editor"_s, language);
    closeOverlays();
    screen->openIntervalDialog(screen->analytes().front());
    save(u"interval_dialog"_s, language);
    closeOverlays();
    openCatalogSyncSheet(screen, arabic);
    save(u"catalog_sync_sheet"_s, language);
    closeOverlays();
    // The screen is deleted at once, not left to the window. Otherwise the old dictionary would
    // lie under the next screen, and lookups by object name could find its widgets.
    delete screen;

    // The empty state needs a new screen, and here the end of loading is the whole condition, as
    // no cards will come.
    server.on("GET", u"/api/lis/analytes/"_s, Reply::json(200, ServerJson::array()));
    screen = new TestDictionaryScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    save(u"dictionary_empty"_s, language);
    delete screen;
  }
}

TEST_F(LabServicesScreenshotTest, FormulasAndTheSimulatorInBothLanguages) {
  window.resize(820, 900);
  // The analytes stay the same for both languages and are registered once; the formulas change
  // within each pass and are registered in the loop.
  server.on("GET", u"/api/lis/analytes/"_s, Reply::json(200, demoDictionary()));
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    server.on("GET", u"/api/lis/calculated-formulas/"_s,
              Reply::json(
                  200, ServerJson::array({{{"id", 1},
                                           {"target_analyte_name", "LDL Cholesterol (Calculated)"},
                                           {"formula_expression", "{CHOL} - {HDL} - ({TG} / 5)"}},
                                          {{"id", 2},
                                           {"target_analyte_name", "Anion Gap"},
                                           {"formula_expression", "{NA} - ({CL} + {HCO3})"}}})));
    auto* screen = new CalculatedFormulasScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    ASSERT_TRUE(test::waitUntil([screen] {
      auto* list = screen->findChild<LazyListView*>(u"formulaList"_s);
      return !screen->isLoading() && slotCards(*list).size() == 2;
    }));
    save(u"formulas"_s, language);
    screen->openEditor();
    // Only the cholesterol sample is typed. The other inputs keep the values with which the editor
    // opens, and the simulation is run before the picture so that its result is visible.
    type(u"sampleChol"_s, u"250"_s);
    click(u"simulateButton"_s);
    save(u"formula_editor_simulated"_s, language);
    closeOverlays();
    delete screen;

    server.on("GET", u"/api/lis/calculated-formulas/"_s, Reply::json(200, ServerJson::array()));
    screen = new CalculatedFormulasScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    save(u"formulas_empty"_s, language);
    delete screen;
  }
}

TEST_F(LabServicesScreenshotTest, PathologyWideNarrowAndSignOutInBothLanguages) {
  // The cases cover three stages: one with its gross description, one with hardly any data, and
  // one already signed out with a final diagnosis.
  const ServerJson cases = ServerJson::array(
      {{{"id", 12},
        {"case_number", "AP-2026-000012"},
        {"clinical_history", "52-year-old woman, palpable left breast lump for 3 months."},
        {"preop_diagnosis", "Left breast mass, suspicious for carcinoma"},
        {"gross_description", "Core biopsy fragments, 4 cores, 1.2 cm aggregate, tan-white."}},
       {{"id", 13}, {"case_number", "AP-2026-000013"}, {"preop_diagnosis", "Gastric ulcer"}},
       {{"id", 11},
        {"case_number", "AP-2026-000011"},
        {"preop_diagnosis", "Thyroid nodule FNA"},
        {"final_diagnosis", "Benign follicular nodule (Bethesda II)."},
        {"pathologist_name", "Dr. Samira Haddad"},
        {"signed_out_at", "2026-03-01T14:20:00Z"}}});
  server.on("GET", u"/api/lis/pathology/cases/"_s, Reply::json(200, cases));
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    // The screen has a layout for each of the two widths. It is built anew after the resize and
    // takes its geometry from the window, so the window has to be resized first.
    for (const int width : {1180, 760}) {
      window.resize(width, 860);
      auto* screen = new PathologyScreen(serviceLocator().get<PathologyRepository>(), &window);
      screen->setGeometry(window.rect());
      screen->show();
      ASSERT_TRUE(test::waitUntil([screen] {
        auto* list = screen->findChild<LazyListView*>(u"pathologyList"_s);
        // Two cards for three cases: the list first shown does not hold the case that is already
        // signed out.
        return !screen->isLoading() && slotCards(*list).size() == 2;
      }));
      // In the wide window the list is saved as it is, and then again with the sign-out sheet over
      // it. In the narrow one a case is selected first, since the details are what that picture is
      // for.
      if (width > 1000) {
        save(u"pathology_wide"_s, language);
        screen->openSignOut(screen->cases().front());
        save(u"pathology_sign_out_sheet"_s, language);
      } else {
        screen->select(screen->cases().front());
        save(u"pathology_narrow_details"_s, language);
      }
      closeOverlays();
      delete screen;
    }
  }
}

TEST_F(LabServicesScreenshotTest, PanicAlertsBothTabsAndReadBackInBothLanguages) {
  // One alert is open and the other is resolved, with a clinician and a confirmed read-back, so
  // that each tab has one card to show.
  const ServerJson alerts = ServerJson::array({{{"id", 31},
                                                {"analyte_name", "Potassium"},
                                                {"patient_name", "Ahmed Ali Saleh"},
                                                {"value_display", "7.2 mmol/L"},
                                                {"alerted_at", "2026-03-02T08:41:00Z"}},
                                               {{"id", 30},
                                                {"analyte_name", "Hemoglobin"},
                                                {"patient_name", "Khaled Omar"},
                                                {"value_display", "5.9 g/dL"},
                                                {"notified_clinician_name", "Huda Nasser"},
                                                {"read_back_confirmed", true},
                                                {"alerted_at", "2026-03-01T22:10:00Z"},
                                                {"resolved_at", "2026-03-01T22:18:00Z"}}});
  server.on("GET", u"/api/lis/critical-alerts/"_s, Reply::json(200, alerts));
  window.resize(820, 760);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    auto* screen = new PanicAlertsScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    ASSERT_TRUE(test::waitUntil([screen] {
      auto* list = screen->findChild<LazyListView*>(u"panicList"_s);
      // One card out of two alerts: the first tab leaves out the resolved one.
      return !screen->isLoading() && slotCards(*list).size() == 1;
    }));
    save(u"panic_pending"_s, language);
    screen->openReadBack(screen->alerts().front());
    save(u"panic_read_back_dialog"_s, language);
    closeOverlays();
    // The tab is changed only after the read-back dialog is closed, so the resolved list is saved
    // without an overlay.
    screen->findChild<QTabBar*>(u"panicTabs"_s)->setCurrentIndex(1);
    QCoreApplication::processEvents();
    save(u"panic_resolved"_s, language);
    delete screen;
  }
}

TEST_F(LabServicesScreenshotTest, CommissionLedgerErrorViewAndSettleDialogInBothLanguages) {
  // One line is unpaid and one is paid out, so the picture shows both chips. The amounts are plain
  // numbers here; the text forms are covered by the ledger's own tests.
  const ServerJson ledger{{"data",
                           {{{"id", 1},
                             {"doctor_name", "Dr. Huda Nasser"},
                             {"requisition_number", "REQ-2026-000012"},
                             {"total_requisition_revenue", 18500},
                             {"commission_earned", 1850},
                             {"currency", "YER"},
                             {"is_paid_out", false}},
                            {{"id", 2},
                             {"doctor_name", "Dr. Khaled Al-Amri"},
                             {"requisition_number", "REQ-2026-000004"},
                             {"total_requisition_revenue", 4000},
                             {"commission_earned", 400},
                             {"currency", "YER"},
                             {"is_paid_out", true}}}}};
  window.resize(820, 760);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    // Registered again in each pass, because the pass ends with the same path dropping its
    // connections.
    server.on("GET", u"/api/lis/commissions/ledgers/"_s, Reply::json(200, ledger));
    auto* screen = new CommissionsScreen(serviceLocator().get<CommissionsRepository>(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    ASSERT_TRUE(test::waitUntil([screen] {
      auto* list = screen->findChild<LazyListView*>(u"commissionList"_s);
      return !screen->isLoading() && slotCards(*list).size() == 2;
    }));
    save(u"commissions"_s, language);
    screen->openSettleDialog();
    save(u"commission_settle_dialog"_s, language);
    closeOverlays();
    // The connection is dropped without an HTTP reply, so the error view is shown for a network
    // failure and not for a status code.
    server.on("GET", u"/api/lis/commissions/ledgers/"_s, Reply::drop());
    // The load is started without being awaited, and the wait below watches for the error instead.
    // That works because the first load succeeded and left no error behind.
    fireAndForget(screen->loadCommissionLedger());
    ASSERT_TRUE(test::waitUntil([screen] { return screen->error().has_value(); }));
    save(u"commissions_error"_s, language);
    delete screen;
  }
}

TEST_F(LabServicesScreenshotTest, ClaimScrubberCleanAndAtRiskInBothLanguages) {
  // Without animation the sheet is already at its final place when the picture is taken.
  BottomSheet::setAnimationDuration(0);
  const auto item = [](const char* analyte, const char* cpt, const char* status,
                       const char* reason) {
    return ServerJson{
        {"analyte", analyte}, {"cpt", cpt}, {"scrub_status", status}, {"reason", reason}};
  };
  server.on("GET", u"/api/lis/rcm/scrub/7/"_s,
            Reply::json(200, {{"requisition_number", "REQ-2026-000007"},
                              {"primary_dx", "E11.9"},
                              {"clean_claim", true},
                              {"scrub_items",
                               {item("HbA1c", "83036", "CLEAN", "Diabetes follow-up is covered."),
                                item("Complete Blood Count", "85025", "CLEAN",
                                     "Supported by the primary diagnosis.")}}}));
  // The verdict and the items are set separately in the reply. Here they agree: the claim is not
  // clean, and one of its two items is a denial risk.
  server.on("GET", u"/api/lis/rcm/scrub/12/"_s,
            Reply::json(200, {{"requisition_number", "REQ-2026-000012"},
                              {"primary_dx", "N18.3"},
                              {"clean_claim", false},
                              {"scrub_items",
                               {item("Complete Blood Count", "85025", "CLEAN",
                                     "Supported by the primary diagnosis."),
                                item("Lipid Panel", "80061", "DENIAL_RISK",
                                     "ICD-10 N18.3 does not establish medical necessity for "
                                     "CPT 80061.")}}}));
  window.resize(820, 760);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (const char* requisition : {"7", "12"}) {
      // The sheet is opened straight over the window, with no screen behind it; the requisition
      // number alone selects one of the two replies above.
      openClaimScrubberSheet(&window, QString::fromLatin1(requisition));
      auto* sheet = child<ClaimScrubberSheet>(u"claimScrubberSheet"_s);
      ASSERT_NE(sheet, nullptr);
      // The opener returns before the reply is there, so without this wait the loading state would
      // be saved.
      ASSERT_TRUE(test::waitUntil([sheet] { return !sheet->isLoading(); }));
      save(std::string_view(requisition) == "7" ? u"claim_scrubber_clean"_s
                                                : u"claim_scrubber_at_risk"_s,
           language);
      closeOverlays();
    }
  }
}

TEST_F(LabServicesScreenshotTest, MicroscopyWithAReportInBothLanguages) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString frame = dir.filePath(u"smear.png"_s);
  // The frame is drawn by the test, so no image of a real sample is needed and the picture is the
  // same in each run.
  QImage image(480, 200, QImage::Format_RGB32);
  image.fill(QColor(0xF3, 0xD6, 0xDC));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The multipliers spread the discs over the image, and the remainders keep their centres inside
  // it. For i = 5 the centre is at 485 % 480 = 5 and 265 % 200 = 65.
  for (int i = 0; i < 40; ++i) {
    painter.setBrush(QColor(0xC2, 0x41, 0x5B, 180));
    painter.drawEllipse(QPointF((i * 97) % 480, (i * 53) % 200), 14, 14);
  }
  // Painting has to be finished before the image is written to disk.
  painter.end();
  ASSERT_TRUE(image.save(frame));
  // Stands in for the system's file dialog, which would otherwise wait for a person. Its answers
  // are queued in advance.
  test::ScopedFilePicker picker;
  server.on("POST", u"/api/lis/ai/vision/microscopy/"_s,
            Reply::json(200, {{"model_version", "pbs-vision-2.3"},
                              {"confidence", 0.94},
                              {"rbc_morphology",
                               {{"predominant_pattern", "Target cells"},
                                {"poikilocytosis", {"Target cells", "Ovalocytes"}}}},
                              {"platelet_estimate", "Adequate"}}));
  window.resize(820, 1100);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    auto* screen = new AiMicroscopyScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    // Each pass picks once and therefore queues one answer. The path stays valid for both, because
    // the temporary directory lives until the test ends.
    picker->answers.push_back({frame});
    test::await(screen->pickMicroscopyFrame());
    // The frame has to be picked before the inference, which sends it. Both calls are awaited, so
    // the result can be checked straight away.
    test::await(screen->runMicroscopyInference());
    ASSERT_TRUE(screen->result().has_value());
    auto* json = screen->findChild<QLabel*>(u"microscopyJson"_s);
    // The label with the JSON reaches its full height only after a further layout pass. Saving
    // earlier could cut off the end of the report.
    ASSERT_TRUE(test::waitUntil([json] { return json->height() >= json->sizeHint().height(); }));
    save(u"ai_microscopy"_s, language);
    delete screen;
  }
}

}  // namespace
}  // namespace hc
