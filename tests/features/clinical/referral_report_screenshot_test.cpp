// Renders the referral sheet (its picker on a promoted doctor), the procedure
// report editor in Arabic and English, and the report's PDF page into
// <build>/test-output/clinical/ for people to look at.

#include "features/clinical/ui/procedure_report_editor.h"
#include "features/clinical/ui/procedure_report_pdf.h"
#include "features/clinical/ui/referral_dialog.h"

#include "clinical_sheet_fixture.h"
#include "core/print/a4_print_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "support/test_output.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include <poppler-qt6.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Produces pictures for the eye and checks little more than that they were written. The fixture
// fixes the light theme and serves one set of doctors and one stored report, so the pictures vary
// by language and not by data. The first test opens a sheet, waits for its data, fills it and
// hands it to shoot(), which saves the window and clears it for the next sheet. The second renders
// the PDF page directly, without a sheet or a print service. Theme, palette, font and style sheet
// belong to the whole application, so TearDown has to restore them.
class ReferralReportScreenshotTest : public test::ClinicalSheetTest {
 protected:
  void SetUp() override {
    ClinicalSheetTest::SetUp();
    // Brightness is set before the theme is applied, since currentTheme() is read for the style
    // that the application gets.
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    hc::testing::installDoctorDashboardProvider(std::make_unique<DoctorDashboardProvider>(
        [this] {
          return std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
              .repository = repository, .session = session, .clock = clock});
        },
        QString()));
    featureDialogRegistry().addDialog(u"ReferralDialog"_s, &buildReferralDialog);
    featureDialogRegistry().addDialog(u"ProcedureReportEditor"_s, &buildProcedureReportEditor);
    // Visit 61 and procedure 5 are repeated as plain numbers in the first test and in the report
    // URL below, so they have to change together.
    serveWorkspace(61, ServerJson::object());
    server.on("GET", u"/api/catalog/network-doctors/"_s,
              Reply::success(ServerJson::array({{{"id", 11},
                                                 {"full_name", "Sami Nasser"},
                                                 {"full_name_ar", "سامي ناصر"},
                                                 {"department_name", "Trauma"},
                                                 {"experience_years", 12},
                                                 {"is_promoted", true}},
                                                {{"id", 12}, {"full_name", "Huda Ali"}}})));
    server.on("GET", u"/api/doctor/procedures/5/report/"_s,
              Reply::success({{"findings", "Mild concentric LVH. Normal valves."},
                              {"structured_metrics", {{"LVEF", "55%"}, {"LA", "38 mm"}}}}));
  }
  // Sheets are removed first, while their provider and theme still exist. After that the
  // application-wide settings go back, so later tests in the same process do not inherit this
  // look.
  void TearDown() override {
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hc::testing::installDoctorDashboardProvider(nullptr);
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    ClinicalSheetTest::TearDown();
  }

  void shoot(const QString& name) {
    // Finishes pending deletions and then pending layout and paint events, so the picture shows
    // the current sheet in its final state and no remains of an earlier one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const QString path = test::saveScreenshot(window, u"clinical"_s, name);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    // The sheet is dismissed here, so callers must not use their pointer to it after shoot()
    // returns.
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Taken when the fixture is constructed, which is before SetUp applies the theme and changes
  // them.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(ReferralReportScreenshotTest, ReferralSheetAndReportEditorInBothLanguages) {
  // Two rounds with two sheets each give four pictures, told apart by the "ar" or "en" at the end
  // of their names.
  for (const char* language : {"ar", "en"}) {
    // The language change is awaited before a sheet opens, so the texts are built in the new
    // language. The sheets also get it separately through their arabic argument.
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    const QString lang = QString::fromLatin1(language);
    const bool arabic = lang == u"ar"_s;

    presentFeatureSheet(&window, u"ReferralDialog"_s,
                        {{{u"visitId"_s, 61}, {u"arabic"_s, arabic}}});
    ReferralDialog* referral = shown<ReferralDialog>();
    ASSERT_NE(referral, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !referral->doctorsLoading(); }));
    // Picks the promoted doctor by id, which has to wait until the list that contains 11 has
    // loaded.
    referral->pickDoctor(11);
    referral->findChild<QPlainTextEdit*>(u"referralReason"_s)
        ->setPlainText(u"Persistent knee effusion after a sports injury."_s);
    shoot(u"referral_dialog_"_s + lang);

    presentFeatureSheet(&window, u"ProcedureReportEditor"_s,
                        {{{u"procedureId"_s, 5},
                          {u"visitId"_s, 61},
                          {u"procedure"_s, u"Echocardiogram"_s},
                          {u"arabic"_s, arabic}}},
                        true, 0.9);
    ProcedureReportEditor* editor = shown<ProcedureReportEditor>();
    ASSERT_NE(editor, nullptr);
    // Demands the editing phase and not just the end of loading, since a failed load would
    // otherwise be photographed as if it were the form.
    ASSERT_TRUE(
        test::waitUntil([&] { return editor->phase() == ProcedureReportEditor::Phase::editing; }));
    shoot(u"procedure_report_editor_"_s + lang);
  }
}

TEST_F(ReferralReportScreenshotTest, ReportPdfPage) {
  // Fills every part that the page tests touch, and mixes Arabic and English in names and title so
  // that both directions can be judged on one page.
  const Json data{{"metrics",
                   {{"LVEF", "55%"},
                    {"LVEDD", "48 mm"},
                    {"LVESD", "31 mm"},
                    {"IVS", "11 mm"},
                    {"PW", "10 mm"},
                    {"LA", "38 mm"},
                    {"Aorta", "29 mm"}}},
                  {"patient", {{"name", "منى حسن"}, {"age", 41}, {"gender", "F"}}},
                  {"doctor", {{"name", "د. سامي ناصر"}, {"specialty", "Cardiology"}}},
                  {"clinic", {{"name", "Al Noor Heart Clinic"}}},
                  {"date", "2026-01-15"},
                  {"report_title", "Transthoracic Echocardiogram Report (تقرير فحص إيكو القلب)"},
                  {"findings", "Mild concentric left ventricular hypertrophy. Normal valves."},
                  {"conclusion", "Hypertensive heart disease with preserved ejection fraction."},
                  {"recommendations", "Blood pressure control; repeat study in 12 months."}};
  const std::unique_ptr<Poppler::Document> pdf = loadPrintablePdf(procedureReportPdf(data));
  // Both hints are off by default in Poppler and must be set before rendering to smooth lines and
  // letters.
  pdf->setRenderHint(Poppler::Document::Antialiasing);
  pdf->setRenderHint(Poppler::Document::TextAntialiasing);
  // At 110 dots per inch an A4 page of about 8.27 by 11.69 inches becomes roughly 910 by 1286
  // pixels.
  const QImage page = pdf->page(0)->renderToImage(110, 110);
  // Poppler answers a failed rendering with a null image, which would otherwise show up only as a
  // failed save.
  ASSERT_FALSE(page.isNull());
  const QString path =
      QDir(test::testOutputDir(u"clinical"_s)).filePath(u"procedure_report_pdf.png"_s);
  EXPECT_TRUE(page.save(path)) << path.toStdString();
}

}  // namespace
}  // namespace hc
