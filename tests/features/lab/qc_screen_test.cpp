// Statistical quality control: the records as the server sends them, the
// Levey-Jennings geometry, and the QC screen and its run sheet driven as a
// technician would against the loopback server.

#include "features/lab/ui/qc_screen.h"
#include "features/lab/data/lab_api_repository.h"
#include "features/lab/data/qc_records.h"
#include "features/lab/data/specimen_tube.h"
#include "features/lab/ui/levey_jennings_painter.h"

#include "lab_test_fixture.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/await.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// --- records -------------------------------------------------------------------

TEST(QcRecords, ListRepliesAndIdentifiers) {
  // Identifier and mean are given as texts on purpose, to show that both are parsed into numbers.
  const Json lot{{"id", "12"}, {"name", "L1"}, {"target_mean", "100"}};
  // A list may come bare or under "results". An object without "results" gives an empty list and
  // no error.
  EXPECT_EQ(labListItems(Json::array({lot})).size(), 1u);
  EXPECT_EQ(labListItems(Json{{"count", 1}, {"results", Json::array({lot})}}).size(), 1u);
  EXPECT_TRUE(labListItems(Json{{"count", 0}}).empty());
  EXPECT_EQ(QcLot::fromJson(lot).id, 12);
  // An unreadable identifier becomes 0 instead of throwing, and an unreadable mean below does the
  // same.
  EXPECT_EQ(QcLot::fromJson(Json{{"id", "abc"}}).id, 0);
  EXPECT_EQ(QcLot::fromJson(lot).targetMean, 100.0);
  EXPECT_EQ(QcLot::fromJson(Json{{"target_mean", "x"}}).targetMean, 0.0);
}

// Absent figures stay empty optionals and are printed as "--", so a missing measurement cannot be
// mistaken for a real 0.
TEST(QcRecords, MissingFactsStayMissing) {
  const QcRun bare = QcRun::fromJson(Json{{"id", 3}, {"is_rejected", "true"}});
  EXPECT_FALSE(bare.value);
  EXPECT_FALSE(bare.zScore);
  EXPECT_FALSE(bare.runAt);
  EXPECT_FALSE(bare.isRejected);  // only the JSON true
  EXPECT_EQ(qcFigureText(bare.value), u"--"_s);
  EXPECT_EQ(qcRunTimeText(bare.runAt), u"--"_s);

  const QcRun full = QcRun::fromJson(Json{{"value", "100"},
                                          {"z_score", -1.25},
                                          {"is_rejected", true},
                                          {"run_at", "2026-03-01T07:45:00Z"}});
  // Whole figures get one decimal, so "100" becomes "100.0", while -1.25 keeps the digits it has.
  EXPECT_EQ(qcFigureText(full.value), u"100.0"_s);
  EXPECT_EQ(qcFigureText(full.zScore), u"-1.25"_s);
  EXPECT_TRUE(full.isRejected);
  ASSERT_TRUE(full.runAt);
  const QString shown = qcRunTimeText(full.runAt);
  EXPECT_EQ(shown.size(), 16);
  // The expected text is converted from UTC to local time here as well, so the test holds in
  // whatever time zone it runs. The 16 characters above are the length of "yyyy-MM-dd HH:mm".
  EXPECT_EQ(shown, QDateTime(QDate(2026, 3, 1), QTime(7, 45), QTimeZone::utc())
                       .toLocalTime()
                       .toString(u"yyyy-MM-dd HH:mm"_s));
}

// --- chart geometry ------------------------------------------------------------

QcRun zRun(std::optional<double> z, bool rejected = false) {
  // Sets just the two fields that the geometry cases vary; the others keep their defaults.
  QcRun run;
  run.zScore = z;
  run.isRejected = rejected;
  return run;
}

TEST(LeveyJenningsGeometry, ReferenceLinesOnly) {
  // With no runs the chart still has its seven reference lines, ordered from +3SD downwards, which
  // puts the mean at index 3.
  const auto g = LeveyJenningsPainter({}).geometry(QSizeF(400, 280));
  ASSERT_EQ(g.lines.size(), 7u);
  EXPECT_TRUE(g.points.empty());
  EXPECT_TRUE(g.series.empty());
  EXPECT_EQ(g.lines[0].label, u"+3SD"_s);
  EXPECT_EQ(g.lines[3].label, u"MEAN"_s);
  EXPECT_EQ(g.lines[3].width, 2.0);
  // On a 400 by 280 area the lines run from x = 45 to 400 - 20 = 380. The mean lies at y = 135,
  // halfway between 20 and 250.
  EXPECT_EQ(g.lines[3].line, QLineF(45, 135, 380, 135));
  EXPECT_EQ(g.lines[6].color, QColor(0xD6, 0x3B, 0x3B));
  // The scale covers 7 SD in 230 pixels, from y = 20 at +3.5 to y = 250 at -3.5. For z = 0 that
  // gives 20 + 3.5 * 230 / 7 = 135, the mean line above.
  EXPECT_DOUBLE_EQ(LeveyJenningsPainter::yForZ(3.5, 280), 20.0);
  EXPECT_DOUBLE_EQ(LeveyJenningsPainter::yForZ(-3.5, 280), 250.0);
}

TEST(LeveyJenningsGeometry, PointsTakeTheirPlaceAndColour) {
  const QColor orange(0xF4, 0x92, 0x0A), blue(0x38, 0xBD, 0xF8), red(0xD6, 0x3B, 0x3B);
  struct Case {
    QcRun run;
    double y;
    QColor color;
    double radius;
  };
  // A z-score of 5 lies beyond the scale and is held at the top edge, y = 20. Rejection outranks
  // the warning colour and enlarges the point. The warning starts at exactly 2 SD on either side,
  // so -2 is orange and -1.99 is still blue.
  const Case cases[] = {
      {zRun(5), 20, orange, 4},
      {zRun(5, true), 20, red, 6},
      {zRun(-2), LeveyJenningsPainter::yForZ(-2, 280), orange, 4},
      {zRun(-1.99), LeveyJenningsPainter::yForZ(-1.99, 280), blue, 4},
  };
  for (const Case& c : cases) {
    const auto g = LeveyJenningsPainter({c.run}).geometry(QSizeF(400, 280));
    ASSERT_EQ(g.points.size(), 1u);
    // A single run has no neighbour to be spaced from, so it sits at the left edge.
    EXPECT_DOUBLE_EQ(g.points[0].centre.x(), 45);
    EXPECT_DOUBLE_EQ(g.points[0].centre.y(), c.y);
    EXPECT_EQ(g.points[0].color, c.color) << *c.run.zScore;
    EXPECT_EQ(g.points[0].radius, c.radius);
  }
  // Two runs take the two ends of the plot, x = 45 and x = 380.
  const auto two = LeveyJenningsPainter({zRun(0), zRun(1)}).geometry(QSizeF(400, 280));
  ASSERT_EQ(two.points.size(), 2u);
  EXPECT_DOUBLE_EQ(two.points[0].centre.x(), 45);
  EXPECT_DOUBLE_EQ(two.points[1].centre.x(), 400 - 20);
}

TEST(LeveyJenningsGeometry, ARunWithoutZScoreKeepsItsSlotButHasNoPoint) {
  // Four runs leave three gaps of 335 / 3, about 111.7 pixels. The third run therefore stands at
  // about 268.3, just as it would if the second had a z-score.
  const auto g =
      LeveyJenningsPainter({zRun(0), zRun(std::nullopt), zRun(1), zRun(2)}).geometry({400, 280});
  ASSERT_EQ(g.points.size(), 3u);
  // The index is the position among the runs, not among the drawn points: the second point belongs
  // to run 2.
  EXPECT_EQ(g.points[1].index, 2);
  EXPECT_DOUBLE_EQ(g.points[1].centre.x(), 45 + 2 * (335.0 / 3));
  ASSERT_EQ(g.series.size(), 2u);  // broken over the missing run
  // Run 0 stands alone before the break; runs 2 and 3 make up the second series.
  EXPECT_EQ(g.series[0].size(), 1u);
  EXPECT_EQ(g.series[1].size(), 2u);
}

// --- screen and sheet ----------------------------------------------------------

ServerJson qcLotJson(long long id, const char* number) {
  // Mean and SD are texts, so the summary line on the screen also depends on their being parsed.
  return {{"id", id},
          {"name", "Chem L1"},
          {"lot_number", number},
          {"analyte", 4},
          {"analyte_name", "Glucose"},
          {"target_mean", "100.0"},
          {"standard_deviation_sd", "4.0"}};
}

// SetUp() registers a working default for the lots, the analyzers and the runs. A test that needs
// another answer registers the same path again before it calls openScreen(), and the later reply
// takes the place of the earlier one.
class QcScreenTest : public test::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    setLanguage("en");
    // Without an animation the sheet opens and closes at once, so the tests need not wait for it
    // to slide.
    BottomSheet::setAnimationDuration(0);
    server.on("GET", u"/api/lis/qc-lots/"_s,
              Reply::json(200, {{"results", {qcLotJson(1, "LOT-1"), qcLotJson(2, "LOT-2")}}}));
    server.on("GET", u"/api/lis/analyzers/"_s,
              Reply::json(200, ServerJson::array({{{"id", 7}, {"name", "Cobas"}}})));
    // The second run has no value, z-score or time, which gives the screen a row made up of
    // missing facts.
    server.on("GET", u"/api/lis/qc-runs/"_s,
              Reply::json(200, ServerJson::array({{{"id", 1},
                                                   {"value", "101.5"},
                                                   {"z_score", "0.38"},
                                                   {"is_rejected", false},
                                                   {"run_at", "2026-03-01T07:45:00Z"}},
                                                  {{"id", 2}, {"is_rejected", true}}})));
  }

  QcScreen* openScreen() {
    auto* screen = new QcScreen(serviceLocator().get<LabApiRepository>(), nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }

  // Clicks the real button, so the way from the screen to its sheet is tested too. The result can
  // be null when no sheet opened, hence callers assert on it before using it.
  QcRunSheet* openSheet(QcScreen* screen) {
    QTest::mouseClick(screen->findChild<QPushButton*>(u"qcLogRunButton"_s), Qt::LeftButton);
    return openOverlay<QcRunSheet>();
  }

  std::vector<QString> texts(QWidget* root, const QString& name) {
    std::vector<QString> out;
    for (auto* label : root->findChildren<QLabel*>(name)) {
      // Labels hidden inside the root are skipped, so the result lists what that part of the
      // screen shows.
      if (label->isVisibleTo(root)) out.push_back(label->text());
    }
    return out;
  }
};

TEST_F(QcScreenTest, ShowsTheFirstLotItsRunsAndMissingFactsAsDashes) {
  QcScreen* screen = openScreen();
  ASSERT_TRUE(screen->selectedLot());
  // No lot was chosen by the test; the screen picks the first one in the reply by itself.
  EXPECT_EQ(screen->selectedLot()->id, 1);
  EXPECT_EQ(screen->findChild<QComboBox*>(u"qcLotPicker"_s)->currentText(),
            u"Chem L1 (LOT-1) — Glucose"_s);
  EXPECT_EQ(screen->findChild<QLabel*>(u"qcSummary"_s)->text(),
            u"Target Mean (μ): 100.0 | 1SD (σ): 4.0"_s);
  // The rows are awaited on their own, because openScreen() waits for isLoading() and not for the
  // run rows.
  ASSERT_TRUE(test::waitUntil([&] { return texts(screen, u"qcRunTitle"_s).size() == 2; }));
  const auto titles = texts(screen, u"qcRunTitle"_s);
  EXPECT_EQ(titles[0], u"Measured: 101.5 (Z: 0.38SD)"_s);
  EXPECT_EQ(titles[1], u"Measured: -- (Z: --SD)"_s);
  const auto subtitles = texts(screen, u"qcRunSubtitle"_s);
  // With no analyzer name, technician or time in the record, each part of the subtitle falls back
  // to its own placeholder.
  EXPECT_EQ(subtitles[1], u"Analyzer • Tech: Auto • --"_s);
  // A rejected run without a violation text.
  EXPECT_EQ(texts(screen, u"qcRunStatus"_s), (std::vector{u"ACCEPTED"_s, u"REJECTED"_s}));
  // The chart receives both runs, including the one without a z-score, so that run can keep its
  // slot.
  EXPECT_EQ(screen->findChild<LeveyJenningsChart*>()->painter().runs().size(), 2u);
}

TEST_F(QcScreenTest, ListShapesDecideWhatLoads) {
  // An object with a count but no "results" is read as an empty catalogue, so the screen shows its
  // empty notice.
  server.on("GET", u"/api/lis/qc-lots/"_s, Reply::json(200, {{"count", 0}}));
  QcScreen* screen = openScreen();
  EXPECT_TRUE(screen->lots().empty());
  EXPECT_TRUE(screen->findChild<QLabel*>(u"qcNoLots"_s)->isVisible());
  EXPECT_EQ(screen->findChild<QLabel*>(u"qcNoLots"_s)->text(), u"No QC lots found in catalog."_s);
}

TEST_F(QcScreenTest, FailingAnalyzersStoreNothingAndEndLoading) {
  // The lots themselves arrive, but they are not kept when the analyzers fail. With no lot
  // selected, no request for runs goes out either.
  server.on("GET", u"/api/lis/analyzers/"_s, Reply::error(500, u"down"_s));
  QcScreen* screen = openScreen();
  EXPECT_TRUE(screen->lots().empty());
  EXPECT_FALSE(screen->selectedLot());
  EXPECT_TRUE(server.received("GET", u"/api/lis/qc-runs/"_s).isEmpty());
}

TEST_F(QcScreenTest, ChoosingALotLoadsItsRuns) {
  QcScreen* screen = openScreen();
  auto* picker = screen->findChild<QComboBox*>(u"qcLotPicker"_s);
  picker->setCurrentIndex(1);
  // Changing the index from code does not make QComboBox emit activated(), which it sends for a
  // user's choice, so the test emits it.
  Q_EMIT picker->activated(1);
  // The first request for runs was made on opening, for lot 1; the second comes from this choice.
  ASSERT_TRUE(test::waitUntil(
      [this] { return server.received("GET", u"/api/lis/qc-runs/"_s).size() == 2; }));
  EXPECT_EQ(server.received("GET", u"/api/lis/qc-runs/"_s).last().queryItem(u"qc_lot"_s), u"2"_s);
  EXPECT_EQ(screen->selectedLot()->lotNumber, u"LOT-2"_s);
}

TEST_F(QcScreenTest, SubmitSendsTheRunAndShowsTheVerdict) {
  // Submitting takes two requests: the first creates the run, and the id in its reply, 44, forms
  // the path of the second, which returns the verdict.
  server.on("POST", u"/api/lis/qc-runs/"_s, Reply::json(201, {{"id", 44}}));
  server.on("POST", u"/api/lis/qc-runs/44/evaluate-westgard/"_s,
            Reply::json(200, {{"is_rejected", true}, {"westgard_violation", "1-3s"}}));
  QcScreen* screen = openScreen();
  QcRunSheet* sheet = openSheet(screen);
  ASSERT_TRUE(sheet);
  auto* value = sheet->findChild<QLineEdit*>(u"qcValueField"_s);
  auto* submit = sheet->findChild<QPushButton*>(u"qcSubmitButton"_s);
  // Not a number: nothing is sent.
  value->setText(u"abc"_s);
  QTest::mouseClick(submit, Qt::LeftButton);
  // The spaces around the number are dropped, as the posted value 113.4 shows.
  value->setText(u" 113.4 "_s);
  QTest::mouseClick(submit, Qt::LeftButton);
  // The button is checked straight after the click, before a reply is awaited, so it must be
  // disabled as soon as the submission starts.
  EXPECT_FALSE(submit->isEnabled());
  ASSERT_TRUE(test::waitUntil([this] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts().last(), u"🚨 Westgard Violation (1-3s). Analyzer channel locked!"_s);
  const auto posted = this->posted(u"/api/lis/qc-runs/"_s);
  // One post in all proves that the click with "abc" sent nothing.
  ASSERT_EQ(posted.size(), 1u);
  // The lot is the one selected on the screen, the analyzer is the only one offered, and the value
  // is sent as a number, not as text.
  EXPECT_EQ(posted[0], (ServerJson{{"qc_lot", 1}, {"analyzer", 7}, {"value", 113.4}}));
  // The sheet closes and the runs load again.
  EXPECT_TRUE(test::waitUntil([this] { return !openOverlay<QcRunSheet>(); }));
  // One request was made on opening and one follows the submission, so the new run can appear in
  // the list.
  EXPECT_TRUE(test::waitUntil(
      [this] { return server.received("GET", u"/api/lis/qc-runs/"_s).size() == 2; }));
}

TEST_F(QcScreenTest, ACreatedRunIsEvaluatedAgainRatherThanCreatedTwice) {
  server.on("POST", u"/api/lis/qc-runs/"_s, Reply::json(201, {{"id", 44}}));
  // Creation succeeds but the first evaluation fails, which leaves run 44 on the server without a
  // verdict.
  server.once("POST", u"/api/lis/qc-runs/44/evaluate-westgard/"_s, Reply::error(503, u"busy"_s));
  server.on("POST", u"/api/lis/qc-runs/44/evaluate-westgard/"_s,
            Reply::json(200, {{"is_rejected", false}}));
  QcScreen* screen = openScreen();
  QcRunSheet* sheet = openSheet(screen);
  ASSERT_TRUE(sheet);
  sheet->findChild<QLineEdit*>(u"qcValueField"_s)->setText(u"100.5"_s);
  test::await(sheet->submitQcRun());
  EXPECT_EQ(openOverlay<QcRunSheet>(), sheet);  // still open, the failure told
  ASSERT_EQ(messages->texts().size(), 1);
  EXPECT_TRUE(sheet->findChild<QPushButton*>(u"qcSubmitButton"_s)->isEnabled());
  // The value has not changed, so the sheet remembers run 44 and goes straight to its evaluation.
  // Creating it again would record one measurement twice.
  test::await(sheet->submitQcRun());
  EXPECT_EQ(posted(u"/api/lis/qc-runs/"_s).size(), 1u);
  EXPECT_EQ(server.received("POST", u"/api/lis/qc-runs/44/evaluate-westgard/"_s).size(), 2);
  EXPECT_EQ(messages->texts().last(), u"✅ QC Run within acceptable limits."_s);
}

TEST_F(QcScreenTest, AChangedValueCreatesANewRun) {
  // The two creations return different ids, and evaluating 44 fails each time, so a verdict can
  // only come from run 45.
  server.once("POST", u"/api/lis/qc-runs/"_s, Reply::json(201, {{"id", 44}}));
  server.on("POST", u"/api/lis/qc-runs/"_s, Reply::json(201, {{"id", 45}}));
  server.on("POST", u"/api/lis/qc-runs/44/evaluate-westgard/"_s, Reply::error(503, u"busy"_s));
  server.on("POST", u"/api/lis/qc-runs/45/evaluate-westgard/"_s,
            Reply::json(200, {{"is_rejected", false}}));
  QcRunSheet* sheet = openSheet(openScreen());
  ASSERT_TRUE(sheet);
  auto* value = sheet->findChild<QLineEdit*>(u"qcValueField"_s);
  value->setText(u"100.5"_s);
  test::await(sheet->submitQcRun());
  // Run 44 was created with 100.5. Evaluating it again would judge a value that is no longer in
  // the field, so the edit has to lead to a second creation.
  value->setText(u"100.6"_s);
  test::await(sheet->submitQcRun());
  const auto posted = this->posted(u"/api/lis/qc-runs/"_s);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1]["value"], 100.6);
}

TEST_F(QcScreenTest, ACreatedIdThatIsNoIntegerFailsWithTheSheetOpen) {
  // The id of a created run must be a JSON integer. Here the text "44" is refused, although
  // QcLot::fromJson accepts an identifier given as text.
  server.on("POST", u"/api/lis/qc-runs/"_s, Reply::json(201, {{"id", "44"}}));
  QcRunSheet* sheet = openSheet(openScreen());
  ASSERT_TRUE(sheet);
  sheet->findChild<QLineEdit*>(u"qcValueField"_s)->setText(u"99"_s);
  test::await(sheet->submitQcRun());
  EXPECT_EQ(openOverlay<QcRunSheet>(), sheet);
  EXPECT_TRUE(sheet->findChild<QPushButton*>(u"qcSubmitButton"_s)->isEnabled());
  // The failure comes before the second request, so no evaluation is asked for.
  EXPECT_TRUE(server.received("POST", u"/api/lis/qc-runs/44/evaluate-westgard/"_s).isEmpty());
}

TEST_F(QcScreenTest, WithoutAnalyzersSubmittingDoesNothing) {
  // An empty analyzer list is a valid answer, unlike the failed request tested above: the sheet
  // still opens, with nothing to pick.
  server.on("GET", u"/api/lis/analyzers/"_s, Reply::json(200, ServerJson::array()));
  QcRunSheet* sheet = openSheet(openScreen());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<QComboBox*>(u"qcAnalyzerPicker"_s)->count(), 0);
  // The value is a valid number, so the missing analyzer is what stops the submission.
  sheet->findChild<QLineEdit*>(u"qcValueField"_s)->setText(u"99"_s);
  test::await(sheet->submitQcRun());
  EXPECT_TRUE(server.received("POST", u"/api/lis/qc-runs/"_s).isEmpty());
}

}  // namespace
}  // namespace hc
