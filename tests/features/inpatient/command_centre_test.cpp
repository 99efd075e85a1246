// The hospital command centre over the loopback board: its figures (occupied
// beds only, one decimal, none at all), the figures kept while a board that
// holds beds reloads, two tile columns up to 900 pixels and four beyond, and
// a tile that pushes its own route.

#include "ward_map_fixture.h"

#include "core/async.h"
#include "features/inpatient/state/command_centre_figures.h"
#include "features/inpatient/ui/command_centre_screen.h"

#include "core/i18n/locale_notifier.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

TEST(CommandCentreFiguresTest, OccupancyCountsOnlyOccupiedBeds) {
  // Beds are made through the parser with a status alone, since the figures under test depend on
  // the status and the number of beds.
  auto beds = [](int occupied, int others, const char* otherStatus) {
    std::vector<Bed> made;
    for (int i = 0; i < occupied; ++i) made.push_back(bedFromJson({{"status", "occupied"}}));
    for (int i = 0; i < others; ++i) made.push_back(bedFromJson({{"status", otherStatus}}));
    return made;
  };
  // The percentage is occupied over all beds: 1 of 3 is 33.33 and shows as "33.3%". Beds without
  // an occupied one give "0.0%", while an empty board, where there is nothing to divide by, gives
  // "0%".
  const struct {
    const char* name;
    std::vector<Bed> beds;
    const char* occupancy;
  } cases[] = {{"3 of 8", beds(3, 5, "available"), "37.5%"},
               {"7 of 20", beds(7, 13, "reserved"), "35.0%"},
               {"1 of 3", beds(1, 2, "cleaning"), "33.3%"},
               {"none occupied", beds(0, 4, "maintenance"), "0.0%"},
               {"no beds", {}, "0%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IpdBoardState state;
    state.beds = c.beds;
    // Two default cases are enough, as the emergency figure is their count.
    state.erCases.resize(2);
    const CommandCentreFigures figures = commandCentreFigures(state);
    EXPECT_EQ(figures.occupancy, QString::fromLatin1(c.occupancy));
    EXPECT_EQ(figures.totalBeds, static_cast<qint64>(c.beds.size()));
    EXPECT_EQ(figures.activeEr, 2);
  }
}

class CommandCentreTest : public test::WardMapFixture {
 protected:
  // The screen is created without a parent, so it is deleted here, before the fixture takes down
  // what it set up. A test that made no screen leaves the pointer null, and deleting null does
  // nothing.
  void TearDown() override {
    delete centre.data();
    WardMapFixture::TearDown();
  }
  QString figure(int index) const {
    // The label is used without a null check, so the index must belong to an existing figure.
    return centre->findChild<QLabel*>(u"commandCentreFigure%1"_s.arg(index))->text();
  }
  Router adminRouter{appRouterConfig({{true, QStringLiteral("HOSPITAL_ADMIN")}, {}, std::nullopt})};
  QPointer<CommandCentreScreen> centre;
};

TEST_F(CommandCentreTest, FiguresStayWhileABoardWithBedsReloadsAndTilesPushTheirRoutes) {
  server.on("GET", u"/api/hospital/er/triage/"_s,
            Reply::success(Json::array({{{"id", 31}, {"patient", {{"full_name", "Omar"}}}}})));
  centre = new CommandCentreScreen(adminRouter, board);
  centre->resize(900, 700);
  centre->show();
  // Beds, emergency cases and the loading flag are awaited together, so the figures are not read
  // halfway through a load.
  ASSERT_TRUE(test::waitUntil([this] {
    return board.state().beds.size() == 5 && board.state().erCases.size() == 1 &&
           !board.state().isLoading;
  }));
  EXPECT_EQ(figure(0), u"1"_s);
  EXPECT_EQ(figure(1), u"40.0%"_s) << "two occupied of five";
  EXPECT_EQ(figure(2), u"5"_s);
  EXPECT_EQ(centre->tileColumns(), 2);
  // One pixel more than before pins the exact limit between the two layouts.
  centre->resize(901, 700);
  EXPECT_EQ(centre->tileColumns(), 4);

  // The delay of 300 ms keeps the reload running long enough for the checks below to see it.
  server.on("GET", u"/api/hospital-stats/"_s,
            Reply::success(stats()).after(std::chrono::milliseconds(300)));
  // Not awaited, because waiting for the refresh to finish would end the loading state that is to
  // be examined.
  fireAndForget(centre->refresh());
  ASSERT_TRUE(test::waitUntil([this] { return board.state().isLoading; }));
  EXPECT_FALSE(child<QWidget>(centre, "commandCentreLoading")->isVisible());
  EXPECT_TRUE(child<QWidget>(centre, "commandCentrePage")->isVisible());

  const QList<QPushButton*> tiles = centre->findChildren<QPushButton*>(u"commandCentreTile"_s);
  ASSERT_EQ(tiles.size(), 8);
  // The tile is picked by its position among the children, so reordering the tiles changes which
  // route is expected.
  click(tiles[6]);
  EXPECT_EQ(adminRouter.location(), u"/hospital/chargemaster"_s);
  EXPECT_EQ(adminRouter.pages().size(), 2u) << "pushed, so going back returns";
}

TEST_F(CommandCentreTest, ScreenshotsInBothLanguages) {
  server.on("GET", u"/api/hospital/er/triage/"_s,
            Reply::success(Json::array({{{"id", 31}, {"patient", {{"full_name", "Omar"}}}}})));
  centre = new CommandCentreScreen(adminRouter, board);
  centre->resize(1280, 800);
  centre->show();
  ASSERT_TRUE(test::waitUntil(
      [this] { return board.state().beds.size() == 5 && !board.state().isLoading; }));
  // The code is part of the file name, so the second picture does not overwrite the first. English
  // comes last, which leaves the shared locale notifier in English.
  for (const char* code : {"ar", "en"}) {
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
    // Pending events are handled first, so the picture shows the screen after the language change.
    QCoreApplication::processEvents();
    test::saveScreenshot(*centre, u"inpatient"_s, u"command_centre_"_s + QLatin1String(code));
  }
}

}  // namespace
}  // namespace hc
