// Renders both review screens, with rows under the offline badge and empty,
// in Arabic and English into <build>/test-output/clinical/ for people to look
// at.

#include "features/clinical/ui/lab_results_review_screen.h"
#include "features/clinical/ui/radiology_review_screen.h"

#include "core/theme/ui/theme_widgets.h"
#include "result_review_fixture.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/test_output.h"

#include <QFile>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::reviewPage;
using test::reviewRow;
using test::ServerJson;

// Shows the three looks of a card: a completed result with a report, an abnormal one, and a
// pending one. The Arabic name puts both writing directions in one list.
Json labRows() {
  return ServerJson::array({
      reviewRow(1, "Amal Saleh Al-Hamdani", "Complete Blood Count (CBC)", "completed",
                {{"result_value", "13.5 g/dL"},
                 {"normal_range", "12 - 16"},
                 {"patient_phone", "+967777123456"},
                 {"report_file", "https://lab.test/r/1.pdf"}}),
      reviewRow(2, "Omar Nasser", "Serum Potassium", "completed",
                {{"result_value", "6.1 mmol/L"},
                 {"normal_range", "3.5 - 5.1"},
                 {"abnormal_flags", "Critical High (K+)"},
                 {"patient_phone", "+967733222111"}}),
      reviewRow(3, "هدى علي", "HbA1c", "pending", {{"patient_phone", "+967711000222"}}),
  });
}

// The same idea for radiology: an order with notes and a report, a completed one with neither, and
// one still scheduled.
Json radiologyRows() {
  return ServerJson::array({
      reviewRow(31, "Amal Saleh Al-Hamdani", "Chest X-Ray PA", "completed",
                {{"modality", "xr"},
                 {"radiologist_notes", "No acute cardiopulmonary findings."},
                 {"patient_phone", "+967777123456"},
                 {"report_file", "https://pacs.test/r/31.pdf"}}),
      reviewRow(32, "Omar Nasser", "CT Brain without contrast", "completed", {{"modality", "ct"}}),
      reviewRow(33, "هدى علي", "MRI Knee", "scheduled",
                {{"modality", "mr"}, {"patient_phone", "+967711000222"}}),
  });
}

class ResultReviewScreenshotTest : public test::WidgetTest, public test::ResultReviewFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Fixes the brightness, so the pictures do not depend on the machine's setting.
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    router = std::make_unique<Router>(appRouterConfig({{true, u"DOCTOR"_s}, {}, std::nullopt}));
  }
  void TearDown() override {
    // The theme was applied to the whole application, so style sheet, palette and font are put
    // back for the tests that follow in the same process.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    WidgetTest::TearDown();
  }

  // Renders the kind's screen once its notifier has settled.
  template <typename Screen>
  void render(ResultReviewKind kind, const QString& name) {
    // Declared before the screen, so the screen is destroyed first and never points at a dead
    // notifier.
    auto notifier = makeNotifier(kind);
    Screen screen(*router, notifier.get());
    screen.resize(760, 980);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // Two ways to be ready: offline rows are held, or a request was sent and nothing is loading or
    // in flight. The check for a recorded request is needed because before the load starts nothing
    // is loading either.
    ASSERT_TRUE(test::waitUntil([&] {
      return notifier->state().isOfflineData ||
             (!listRequests(kind).isEmpty() && !notifier->state().isLoading &&
              notifier->requestsInFlight() == 0);
    }));
    // Lets the settled state reach the widgets before the picture is taken.
    QCoreApplication::processEvents();
    const QString path = test::saveScreenshot(screen, u"clinical"_s, name);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  }

  // Read while the test object is built, before SetUp applies the theme, so these are the values
  // to return to.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
  std::unique_ptr<Router> router;
};

TEST_F(ResultReviewScreenshotTest, BothScreensWithOfflineRowsAndEmptyInBothLanguages) {
  // Each pass runs offline first and then online, and has to set up both halves itself, because
  // the cache and the server's record carry over from one pass to the next.
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString lang = QString::fromLatin1(language);

    connectivity->setCurrent({u"none"_s});
    // Stored again in every pass, as the online half of the pass before has replaced it.
    cacheFirstPage(ResultReviewKind::laboratory,
                   {{"results", labRows()}, {"kpis", {{"pending", 7}, {"abnormal", 2}}}});
    cacheFirstPage(
        ResultReviewKind::radiology,
        {{"results", radiologyRows()}, {"kpis", {{"pending", 4}, {"completed_today", 3}}}});
    render<LabResultsReviewScreen>(ResultReviewKind::laboratory, u"lab_review_offline_"_s + lang);
    render<RadiologyReviewScreen>(ResultReviewKind::radiology,
                                  u"radiology_review_offline_"_s + lang);

    connectivity->setCurrent({u"wifi"_s});
    // Replaces the cached rows with null. If they stayed, a notifier could show them first and end
    // the wait in render before the empty page was there.
    cacheFirstPage(ResultReviewKind::laboratory, nullptr);
    cacheFirstPage(ResultReviewKind::radiology, nullptr);
    servePage(ResultReviewKind::laboratory, reviewPage(ServerJson::array()));
    servePage(ResultReviewKind::radiology, reviewPage(ServerJson::array()));
    // Old requests for the same kind would meet the recorded-request check in render at once: in
    // the English pass, those from the Arabic one.
    server.clearReceived();
    render<LabResultsReviewScreen>(ResultReviewKind::laboratory, u"lab_review_empty_"_s + lang);
    server.clearReceived();
    render<RadiologyReviewScreen>(ResultReviewKind::radiology, u"radiology_review_empty_"_s + lang);
  }
}

}  // namespace
}  // namespace hc
