// The ward map and its bed panel driven as a nurse would: the layout at the
// width where it changes, the bed calls and what their answers show, the
// panel of each kind of bed, telemetry that answers late, and the refresh
// that must end with the screen.

#include "ward_map_fixture.h"

#include "core/network/path_segment.h"
#include "shell/widgets/ui/app_card.h"

#include "support/visible_text_scan.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <set>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;

// The helpers read the screen pointer, so openMap has to come before them.
class WardMapScreenTest : public test::WardMapFixture {
 protected:
  // The bed cards shown (the matrix keeps spare rows out of sight).
  QList<AppCard*> cards() const {
    QList<AppCard*> shown;
    for (AppCard* c : screen->findChildren<AppCard*>(u"bedCard"_s))
      if (c->isVisible()) shown << c;
    return shown;
  }
  // Looks among the visible cards, so a spare one cannot be returned for the bed.
  AppCard* card(qint64 bedId) const {
    for (AppCard* c : cards())
      if (c->property("bedId").toLongLong() == bedId) return c;
    ADD_FAILURE() << "no card of bed " << bedId;
    return nullptr;
  }
  // Cards in one column share their x, so the number of distinct values is the number of columns
  // in use. Five beds fill a whole first row of two or four, which makes that the full column
  // count.
  std::set<int> cardColumns() const {
    std::set<int> xs;
    for (AppCard* c : cards()) xs.insert(c->x());
    return xs;
  }
  // Selects the bed and waits until its telemetry request has ended.
  void select(qint64 id) {
    // The wait means something because the loading flag is up by the time selectBed returns. A
    // timeout ends this helper and marks the test failed, but the test itself goes on.
    screen->selectBed(boardBed(id));
    ASSERT_TRUE(test::waitUntil([this] { return !screen->isTelemetryLoading(); }));
  }
  QString telemetryPath(qint64 id) const { return u"/api/hospital/beds/%1/telemetry/"_s.arg(id); }
};

TEST_F(WardMapScreenTest, ColumnsAndPanelWidthChangeAbove900Pixels) {
  server.on("GET", telemetryPath(2), Reply::success(Json::object()));
  const struct {
    int width;
    // The cases sit on both sides of the limit: at 900 the panel covers the full width over two
    // columns, and one pixel more gives four columns and a panel of 460.
    std::size_t columns;
    int panelWidth;
  } cases[] = {{900, 2, 900}, {901, 4, 460}, {1280, 4, 460}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    openMap(c.width);
    screen->setViewMode(WardMapViewMode::tacticalMatrix);
    // Lets the layout place the cards before their x positions are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->matrixColumns(), static_cast<int>(c.columns));
    EXPECT_EQ(cardColumns().size(), c.columns);
    select(2);
    const QRect panel = screen->panel()->geometry();
    EXPECT_TRUE(screen->panel()->isVisible());
    EXPECT_EQ(panel.width(), c.panelWidth);
    // QRect::right() is left + width - 1, so a panel that touches the edge of a 900 pixel screen
    // reports 899.
    EXPECT_EQ(panel.right(), c.width - 1) << "docked at the right edge in English";
    // openMap overwrites the pointer, so the screen of this case has to go before the next one is
    // made.
    delete screen.data();
  }
}

TEST_F(WardMapScreenTest, StatisticsIgnoreFiltersAndChipsFollowTheBoard) {
  openMap();
  // Finds the label again at each call, so the same lambda reads the figures before and after a
  // filter.
  auto stat = [this](int i) {
    return test::withoutBidiMarks(
        child<QLabel>(screen, qPrintable(u"wardMapStat%1"_s.arg(i)))->text());
  };
  const QStringList before{stat(0), stat(1), stat(2), stat(3), stat(4)};
  // Five beds in total, two of them occupied: 2 / 5 gives the 40.0% at the end.
  EXPECT_EQ(before, (QStringList{u"5"_s, u"1"_s, u"2"_s, u"1"_s, u"40.0%"_s}));
  QStringList wardChips;
  for (QPushButton* chip : screen->findChildren<QPushButton*>(u"wardChip"_s))
    wardChips << chip->text();
  // Bed 4 lies in Surgical Ward B, yet there is no third chip, because the server's ward list does
  // not name that ward.
  EXPECT_EQ(wardChips, (QStringList{u"ICU East (1/1)"_s, u"General Ward A (1/3)"_s}));

  // The first chip is ICU East, whose single bed leaves one card.
  click(screen->findChildren<QPushButton*>(u"wardChip"_s).first());
  EXPECT_EQ(screen->filters().wardFilter, u"ICU East"_s);
  EXPECT_EQ(cards().size(), 1);
  EXPECT_EQ((QStringList{stat(0), stat(1), stat(2), stat(3), stat(4)}), before);

  // The search comes on top of the ward filter. No bed matches the text, so the empty notice takes
  // the place of the cards while the figures stay.
  QTest::keyClicks(child<QLineEdit>(screen, "wardMapSearch"), u"zzz"_s);
  EXPECT_TRUE(child<QWidget>(screen, "wardMapEmpty")->isVisible());
  EXPECT_EQ((QStringList{stat(0), stat(1), stat(2), stat(3), stat(4)}), before);
}

TEST_F(WardMapScreenTest, CleaningBedForcedAvailableAndRefusalsShowTheServersWords) {
  server.on("GET", telemetryPath(3), Reply::success(Json::object()));
  // The one-time answer serves the first click and the standing one below serves the second. The
  // refusal comes with HTTP 200, so it has to be read from the status in the body. The delay of
  // 150 ms keeps the request out long enough to look at the disabled button.
  server.once(
      "POST", u"/api/hospital/beds/3/toggle-status/"_s,
      Reply::json(200, Json{{"status", "error"}, {"message", "Bed is locked by housekeeping."}})
          .after(150ms));
  server.on("POST", u"/api/hospital/beds/3/toggle-status/"_s,
            Reply::success(Json::object(), u"Bed 3 is available."_s));
  openMap();
  select(3);
  auto* toggle = child<QPushButton>(screen->panel(), "bedPanelToggle");
  EXPECT_EQ(toggle->text(), u"Force Available"_s);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(screen->panel(), "bedStatusText")->text()),
            u"Bed is currently flagged for Sanitation."_s);

  click(toggle);
  // Looked up again because the panel can replace its buttons when it redraws, which would leave
  // the old pointer dangling.
  toggle = child<QPushButton>(screen->panel(), "bedPanelToggle");
  EXPECT_FALSE(toggle->isEnabled()) << "disabled while its request runs";
  // A click on the disabled button must send nothing; the count of one request below proves it.
  click(toggle);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(requests("POST", u"/api/hospital/beds/3/toggle-status/"_s), 1);
  EXPECT_EQ(messages->last().text, u"Bed is locked by housekeeping."_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());

  click(child<QPushButton>(screen->panel(), "bedPanelToggle"));
  // The refusal stays in the record, so the success is the second message.
  ASSERT_TRUE(test::waitUntil([this] { return messages->shown.size() == 2; }));
  const auto posts = server.received("POST", u"/api/hospital/beds/3/toggle-status/"_s);
  ASSERT_EQ(posts.size(), 2);
  // Despite the word toggle in the path, the body names the status wanted, so the result does not
  // depend on what the server held before.
  EXPECT_EQ(posts[1].json(), (test::ServerJson{{"status", "available"}}));
  EXPECT_EQ(messages->last().text, u"Bed 3 is available."_s);
  EXPECT_EQ(messages->last().background, successMessageColor());
  // The first load was openMap's. The fake clock has not moved, so the second one comes from the
  // action and not from the timed refresh.
  EXPECT_TRUE(test::waitUntil([this] { return statsLoads() >= 2; })) << "the board reloads";
}

TEST_F(WardMapScreenTest, MatrixSanitizeButtonSanitizesWithoutSelecting) {
  server.on("POST", u"/api/hospital/beds/3/sanitize/"_s, Reply::success(Json::object(), u"ok"_s));
  openMap();
  screen->setViewMode(WardMapViewMode::tacticalMatrix);
  // The button lies inside the card, so the checks below make sure that its click does not select
  // the bed as well.
  click(child<QPushButton>(card(3), "bedCardSanitize"));
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(requests("POST", u"/api/hospital/beds/3/sanitize/"_s), 1);
  // The server said "ok"; here the app shows its own sentence, unlike the toggle, which passes on
  // the server's words.
  EXPECT_EQ(messages->last().text, u"✅ Bed sanitized and restored to available pool!"_s);
  EXPECT_FALSE(screen->selectedBed());
  // Exactly one haptic: a selection would have added a selectionClick.
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::mediumImpact});
}

TEST_F(WardMapScreenTest, OccupiedBedShowsTelemetryWithPlaceholdersForWhatIsMissing) {
  Json bare = telemetry("Mona Hassan");
  bare.erase("vitals");
  bare.erase("unbilled_charges_estimate");
  // Replaces the whole patient object, so gender, age and id are missing while the allergies
  // appear.
  bare["patient"] = Json{{"full_name", "Mona Hassan"}, {"allergies", "Penicillin"}};
  // The first selection gets the bare answer and the second one the full answer.
  server.once("GET", telemetryPath(1), Reply::success(bare));
  server.on("GET", telemetryPath(1), Reply::success(telemetry("Mona Hassan")));
  openMap();
  select(1);
  BedDetailPanel* panel = screen->panel();
  // Missing values keep their unit or scale, as in --/3 for the qSOFA score.
  EXPECT_EQ(labelTexts(panel, "vitalValue"),
            (QStringList{u"-- bpm"_s, u"--/--"_s, u"--%"_s, u"--°C"_s, u"-- mmHg"_s, u"--/3"_s}));
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(panel, "bedPatientLine")->text()),
            u"-- • -- Yrs • ID: --"_s);
  // A missing estimate reads as zero and not as dashes.
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(panel, "bedPanelUnbilled")->text()), u"0 YER"_s);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(panel, "bedPatientAllergies")->text()),
            u"⚠️ Allergies: Penicillin"_s);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(panel, "bedPanelTitle")->text()),
            u"ICU East • Bed ICU-1"_s);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(panel, "bedPanelRate")->text()),
            u"Rate: 600 YER / day • Floor: 3rd Floor"_s);
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::selectionClick});

  // Selecting the bed that is already shown asks the server again. The panel pointer stays good
  // because the screen keeps its panel and changes what is in it.
  select(1);
  EXPECT_EQ(labelTexts(panel, "vitalValue"),
            (QStringList{u"88 bpm"_s, u"120/80"_s, u"97%"_s, u"37.2°C"_s, u"93 mmHg"_s, u"2/3"_s}));
  // The canned score is 2 out of 3, which already counts as alarming.
  EXPECT_TRUE(BedDetailPanel::qsofaAlarming(telemetry("x")["vitals"]));
  // A text id is cut to its first eight characters, here the part before the first dash. The
  // number 12345 below is shorter and is shown whole.
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(panel, "bedPatientLine")->text()),
            u"Female • 41 Yrs • ID: 3f2b8c1d"_s);
  EXPECT_EQ(test::withoutBidiMarks(BedDetailPanel::patientLine(Json{{"id", 12345}}, u"en")),
            u"-- • -- Yrs • ID: 12345"_s);
  // The text "1250.5" is read as a number, then grouped by thousands and given two decimals.
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(panel, "bedPanelUnbilled")->text()),
            u"1,250.50 YER"_s);
  EXPECT_EQ(labelTexts(panel, "bedMedication"), QStringList{u"Ceftriaxone • 1 g (IV) - q12h"_s});
}

TEST_F(WardMapScreenTest, OccupiedBedActionsOpenTheStayAndNeedItsAdmission) {
  server.on("GET", telemetryPath(1), Reply::success(telemetry("Mona Hassan")));
  // With telemetry failing and no admission id in the board row, the panel has no source left for
  // one.
  server.on("GET", telemetryPath(5), Reply::error(500, u"down"_s));
  // Gives the router a location to come back to when pop() is called below.
  router.go(u"/hospital/interactive-map"_s);
  openMap();

  // Bed 5 is occupied, has no admission id and its telemetry failed.
  select(5);
  BedDetailPanel* panel = screen->panel();
  // Uses findChild directly because child() would record a failure for a missing widget, and here
  // its absence is what is wanted.
  EXPECT_EQ(panel->findChild<QPushButton*>(u"bedPanelAdmit"_s), nullptr) << "never admit here";
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(panel, "bedStatusText")->text()),
            u"Bed is occupied. Live telemetry is unavailable."_s);
  // These three need the admission id, which bed 5 lacks. Code blue and the cleaning flag need
  // just the bed and stay open.
  for (const char* name : {"bedPanelChart", "bedPanelEmar", "bedPanelDischarge"})
    EXPECT_FALSE(child<QPushButton>(panel, name)->isEnabled()) << name;
  EXPECT_TRUE(child<QPushButton>(panel, "bedPanelCodeBlue")->isEnabled());
  EXPECT_EQ(child<QPushButton>(panel, "bedPanelToggle")->text(), u"Flag for Cleaning"_s);
  click(child<QPushButton>(panel, "bedPanelRetry"));
  // The first request was made by the selection, so the retry is the second.
  EXPECT_TRUE(test::waitUntil([this] { return requests("GET", telemetryPath(5)) == 2; }));

  select(1);
  click(child<QPushButton>(panel, "bedPanelEmar"));
  // The name holds a space, so the expected path is built with the same encoding helper instead of
  // being spelled out.
  EXPECT_EQ(router.location(),
            u"/hospital/nursing-terminal/501/"_s + pathSegment(u"Mona Hassan"_s));
  // Leaves the terminal first, so the chart is opened from the map's location again.
  router.pop();
  click(child<QPushButton>(panel, "bedPanelChart"));
  EXPECT_EQ(router.location(), u"/hospital/inpatient/501"_s);
}

TEST_F(WardMapScreenTest, LateTelemetryOfAnEarlierBedNeverShows) {
  server.on("GET", telemetryPath(1), Reply::success(telemetry("Mona Hassan")).after(300ms));
  server.on("GET", telemetryPath(5), Reply::success(telemetry("Ali Saleh")));
  openMap();
  // Calls selectBed directly, since select() would wait for bed 1's reply and the two requests
  // would not overlap.
  screen->selectBed(boardBed(1));
  screen->selectBed(boardBed(5));
  // The flag follows the latest selection: bed 5's quick reply clears it while bed 1's is still
  // held back for 300 ms.
  ASSERT_TRUE(test::waitUntil([this] { return !screen->isTelemetryLoading(); }));
  // Without this the test could pass because the first request was not sent at all.
  ASSERT_TRUE(test::waitUntil([this] { return requests("GET", telemetryPath(1)) == 1; }));
  QTest::qWait(400);  // A's reply arrives last
  EXPECT_EQ(textOr(member(*screen->bedTelemetry(), "patient"), "full_name"), u"Ali Saleh"_s);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(screen->panel(), "bedPatientName")->text()),
            u"Ali Saleh"_s);
  EXPECT_EQ(screen->selectedBed()->id, 5);

  // Closing drops a reply that was still out.
  screen->selectBed(boardBed(1));
  // Bed 1's standing answer is delayed again, so the panel closes while the reply is out. The 400
  // ms that follow give it time to arrive and, if it were kept, to bring the telemetry back.
  screen->closeBedPanel();
  QTest::qWait(400);
  EXPECT_FALSE(screen->bedTelemetry());
  EXPECT_FALSE(screen->panel()->isVisible());
}

TEST_F(WardMapScreenTest, ARefreshKeepsThePanelWhereTheReaderIs) {
  Json first = telemetry("Mona Hassan");
  Json medications = Json::array();
  // Twelve medicines make the body taller than the 480 pixel window set below, so there is
  // something to scroll.
  for (int i = 0; i < 12; ++i) {
    medications.push_back({{"medication__name", "Drug " + std::to_string(i)},
                           {"dosage", "1 g"},
                           {"route", "IV"},
                           {"frequency", "q12h"}});
  }
  first["active_medications"] = medications;
  server.on("GET", telemetryPath(1), Reply::success(first));
  openMap();
  screen->resize(1280, 480);  // the panel's body scrolls
  select(1);
  auto* bar = child<QScrollArea>(screen->panel(), "bedPanelScroll")->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 100);
  // Twenty short of the end is neither the top nor the bottom, so a jump to either would be
  // noticed.
  bar->setValue(bar->maximum() - 20);
  const int place = bar->value();

  // The same board and telemetry: nothing is drawn again.
  QLabel* name = child<QLabel>(screen->panel(), "bedPatientName");
  // One advance of ten seconds brings one refresh. The label kept above is compared by address
  // afterwards: the same object means that the panel was not rebuilt.
  clock.advance(10s);
  ASSERT_TRUE(test::waitUntil([&] { return requests("GET", telemetryPath(1)) == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(child<QLabel>(screen->panel(), "bedPatientName"), name);
  EXPECT_EQ(bar->value(), place);

  // New vitals: the panel is drawn again at the same place.
  first["vitals"]["pulse"] = 112;
  server.on("GET", telemetryPath(1), Reply::success(first));
  clock.advance(10s);
  // value(0) gives an empty string while there are no labels, so the wait can look in at any
  // moment of the redraw.
  ASSERT_TRUE(test::waitUntil(
      [&] { return labelTexts(screen->panel(), "vitalValue").value(0) == u"112 bpm"_s; }));
  EXPECT_EQ(bar->value(), place);
  EXPECT_EQ(screen->selectedBed()->id, 1);
}

TEST_F(WardMapScreenTest, APatientWhoLeftTheBedLeavesThePanelWhichSaysSo) {
  server.on("GET", telemetryPath(1), Reply::success(telemetry("Mona Hassan")));
  openMap();
  select(1);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(screen->panel(), "bedPatientName")->text()),
            u"Mona Hassan"_s);

  // Discharged elsewhere: the next board has bed 1 in cleaning, without her.
  Json board = stats();
  // The new row has no patient fields, and the telemetry registered below is empty to match.
  board["beds"][0] = bedRow(1, "cleaning", "ICU East", "ICU-1");
  server.on("GET", u"/api/hospital-stats/"_s, Reply::success(board));
  server.on("GET", telemetryPath(1), Reply::success(Json::object()));
  clock.advance(10s);
  // The test does not select again: the selection has to take its status from the new board row
  // and not from the Bed passed to selectBed.
  ASSERT_TRUE(test::waitUntil(
      [&] { return screen->selectedBed()->status == BedOccupancyStatus::cleaning; }));
  QCoreApplication::processEvents();
  BedDetailPanel* panel = screen->panel();
  EXPECT_TRUE(panel->isVisible());
  // No telemetry and telemetry without a patient both pass; a patient object left over from before
  // the discharge fails.
  EXPECT_FALSE(screen->bedTelemetry() && member(*screen->bedTelemetry(), "patient").is_object())
      << "her telemetry went with her";
  EXPECT_EQ(panel->findChild<QLabel*>(u"bedPatientName"_s), nullptr);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(panel, "bedPanelPatientLeft")->text()),
            BedDetailPanel::patientLeftText().en);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(panel, "bedStatusText")->text()),
            u"Bed is currently flagged for Sanitation."_s);

  // A bed that leaves the board closes its panel and says so.
  board["beds"].erase(0);
  server.on("GET", u"/api/hospital-stats/"_s, Reply::success(board));
  clock.advance(10s);
  ASSERT_TRUE(test::waitUntil([&] { return !screen->selectedBed(); }));
  // The panel is hidden and not deleted, so the pointer taken earlier can still be used.
  EXPECT_FALSE(panel->isVisible());
  // This is the first message on record, so the discharge before it raised none.
  EXPECT_EQ(messages->texts().value(0),
            u"The bed shown is no longer on the board; its panel closed."_s);
}

TEST_F(WardMapScreenTest, RefreshRunsOnTheClockAndStopsWithTheScreen) {
  server.on("GET", telemetryPath(1), Reply::success(telemetry("Mona Hassan")));
  openMap();
  select(1);
  const qsizetype loads = statsLoads();
  const qsizetype telemetries = requests("GET", telemetryPath(1));
  clock.advance(10s);
  EXPECT_TRUE(
      test::waitUntil([&] { return requests("GET", telemetryPath(1)) == telemetries + 1; }));
  // Read without a wait of its own: the board request has to have reached the server by the time
  // the telemetry request has.
  EXPECT_EQ(statsLoads(), loads + 1);
  EXPECT_FALSE(screen->isTelemetryLoading()) << "the refresh is silent";

  delete screen.data();
  // Thirty seconds would be three more refreshes if the timer had outlived the screen. The real
  // 100 ms let a stray request reach the server before the counts are read.
  clock.advance(30s);
  QTest::qWait(100);
  EXPECT_EQ(statsLoads(), loads + 1);
  EXPECT_EQ(requests("GET", telemetryPath(1)), telemetries + 1);
}

}  // namespace
}  // namespace hc
