// The market insights: the notifier's loads (the window asked for, failures
// that keep the figures, replies a newer load made stale), the formatting
// rules, the ticker's endless row and motion, and the two layouts.

#include "features/public/data/market_insights_format.h"
#include "features/public/state/market_insights_notifier.h"
#include "features/public/ui/market_insights_screen.h"
#include "features/public/ui/market_ticker_strip.h"
#include "public_screens_fixture.h"

#include "core/network/client_fixture.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/test_output.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::ReceivedRequest;
using test::Reply;
using test::ServerJson;
using test::waitUntil;

// One reply for all the tests here, with the total and the ticker left to the caller. Some values
// are awkward on purpose: brand_pct is a number written as text, and the second medication has no
// id, no volume and an empty Arabic name. The supplier counts 3 and 1 make shares of 75% and 25%.
ServerJson marketData(double totalRx,
                      ServerJson ticker = ServerJson::array(
                          {{{"name", "Amoxicillin"}, {"volume", 40}, {"fluctuation", 2.5}}})) {
  return {
      {"kpis",
       {{"total_rx", totalRx},
        {"unique_drugs", 12},
        {"brand_pct", "56.45"},
        {"growth_pct", -3.24},
        {"ticker_stream", ticker}}},
      {"top_medications", ServerJson::array({{{"id", 4}, {"name", "Paracetamol"}, {"volume", 120}},
                                             {{"name", "Omeprazole"}, {"name_ar", ""}}})},
      {"supplier_distribution", ServerJson::array({{{"supplier", "Shifa"}, {"count", 3}},
                                                   {{"supplier", "Global"}, {"count", 1}}})},
      {"category_distribution", ServerJson::array({{{"category", "Antibiotics"}, {"count", 2}}})}};
}

class MarketInsightsNotifierTest : public test::ClientFixture {
 protected:
  MarketInsightsNotifier& make() {
    // As the fixture owns the client, the shared pointer gets a deleter that does nothing; the
    // client must stay alive for as long as the notifier uses it.
    notifier = std::make_unique<MarketInsightsNotifier>(
        std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}));
    return *notifier;
  }
  QList<ReceivedRequest> requests() const {
    return server.received("GET", u"/api/public/market-insights/"_s);
  }
  std::unique_ptr<MarketInsightsNotifier> notifier;
};

TEST_F(MarketInsightsNotifierTest, LoadsTheWindowAskedForAndAFailureKeepsTheFigures) {
  server.on("GET", u"/api/public/market-insights/"_s, Reply::success(marketData(1234.9)));
  MarketInsightsNotifier& n = make();
  await(n.load(u"monthly"_s));
  ASSERT_EQ(requests().size(), 1);
  EXPECT_EQ(requests()[0].queryItem(u"timeframe"_s), u"monthly"_s);
  EXPECT_EQ(n.state().topMedications.size(), 2u);
  EXPECT_EQ(n.state().tickerStream().size(), 1u);

  // The window already chosen is asked for again. That has to send a request too, which brings the
  // count to 3 after the weekly load.
  await(n.load(u"monthly"_s));
  await(n.load(u"weekly"_s));
  EXPECT_EQ(requests().last().queryItem(u"timeframe"_s), u"weekly"_s);
  EXPECT_EQ(requests().size(), 3) << "the chosen window reloads too";

  // Fails one load on top of the standing good reply. The chosen window still moves to daily,
  // while the medications loaded for weekly stay on show.
  server.once("GET", u"/api/public/market-insights/"_s, Reply::error(503, u"down"_s));
  await(n.load(u"daily"_s));
  EXPECT_FALSE(n.state().isLoading);
  EXPECT_EQ(n.state().timeframe, u"daily"_s);
  EXPECT_EQ(n.state().topMedications.size(), 2u) << "the figures stay";
  ASSERT_TRUE(n.state().errorMessage);
  EXPECT_FALSE(n.state().errorMessage->isEmpty());

  // A refusal with HTTP status 200: the message in the body is passed on word for word.
  server.once("GET", u"/api/public/market-insights/"_s,
              Reply::json(200, {{"status", "error"}, {"message", "Index rebuilding."}}));
  await(n.load(u"all"_s));
  EXPECT_EQ(n.state().errorMessage, u"Index rebuilding."_s);
  // The single refusal is used up, so this load gets the standing good reply and must remove the
  // old message.
  await(n.load(u"all"_s));
  EXPECT_FALSE(n.state().errorMessage) << "the next load clears the banner";
}

TEST_F(MarketInsightsNotifierTest, AReplyANewerLoadReplacedIsDropped) {
  // The daily reply is held back for 300 ms and so comes in after the one for all. The totals 1
  // and 2 tell the two apart; keeping the late one would show daily figures under the wrong
  // window.
  server.on("GET", u"/api/public/market-insights/"_s, [](const ReceivedRequest& r) {
    const bool old = r.queryItem(u"timeframe"_s) == u"daily"_s;
    Reply reply = Reply::success(marketData(old ? 1 : 2));
    return old ? reply.after(std::chrono::milliseconds(300)) : reply;
  });
  MarketInsightsNotifier& n = make();
  QCoro::Task<> stale = n.load(u"daily"_s);
  await(n.load(u"all"_s));
  await(std::move(stale));
  EXPECT_EQ(n.state().timeframe, u"all"_s);
  EXPECT_EQ(marketNumber(member(n.state().kpis, "total_rx")), 2);
}

TEST(MarketInsightsFormat, FiguresSharesRanksAndVolumes) {
  // Growth is shown to one decimal with an arrow and a sign, so -3.24 reads "▼ -3.2%". Zero counts
  // as growth and gets the upward arrow, a plus sign and green.
  EXPECT_EQ(marketFigureText(MarketFigure::growthPct, -3.24), u"▼ -3.2%"_s);
  EXPECT_EQ(marketFigureColour(MarketFigure::growthPct, -3.24), QColor(0xFF, 0x52, 0x52));
  EXPECT_EQ(marketFigureIcon(MarketFigure::growthPct, -3.24), u"trending_down"_s);
  EXPECT_EQ(marketFigureText(MarketFigure::growthPct, 0), u"▲ +0.0%"_s);
  EXPECT_EQ(marketFigureColour(MarketFigure::growthPct, 0), market_colours::green);
  // The total is cut to a whole number and not rounded: 1234.9 gives 1234.
  EXPECT_EQ(marketFigureText(MarketFigure::totalRx, marketNumber(Json(1234.9))), u"1234"_s);
  // Figures may arrive as text: "56.45" is read as a number and shown as 56.5%. Text that isn't a
  // number, such as "many", counts as 0.
  EXPECT_EQ(marketFigureText(MarketFigure::brandPct, marketNumber(Json("56.45"))), u"56.5%"_s);
  EXPECT_EQ(marketNumber(Json("many")), 0);

  const std::vector<Json> suppliers{Json{{"supplier", "A"}, {"count", 3}},
                                    Json{{"supplier", "B"}, {"count", 1}}};
  // Each share is the entry's count over the sum of all counts: 3 / (3 + 1) is 75% and 1 / 4 is
  // 25%.
  const std::vector<double> shares = marketShares(suppliers);
  EXPECT_EQ(marketShareText(shares[0]), u"75.0%"_s);
  EXPECT_EQ(marketShareText(shares[1]), u"25.0%"_s);
  // Here the sum is zero, from a count of 0 and a missing one. The shares must come out as zero
  // instead of the result of a division by zero.
  for (double share : marketShares({Json{{"count", 0}}, Json{{"supplier", "x"}}}))
    EXPECT_EQ(marketShareText(share), u"0.0%"_s);

  EXPECT_EQ(marketDistributionLabel(Json{{"category", "Antibiotics"}}), u"Antibiotics"_s);
  // An entry with neither a supplier nor a category gets one label that holds both languages.
  EXPECT_EQ(marketDistributionLabel(Json{{"count", 2}}), u"Generic / عام"_s);
  EXPECT_EQ(marketRankText(1), u"#1"_s);
  EXPECT_EQ(marketVolumeText(Json{{"name", "x"}}), u"0 Rx"_s);
  EXPECT_EQ(marketMedicationName(Json{{"name", "Omeprazole"}, {"name_ar", ""}}, true),
            u"Omeprazole"_s);
  EXPECT_EQ(marketMedicationName(Json{{"name", "Omeprazole"}, {"name_ar", "أوميبرازول"}}, true),
            u"أوميبرازول"_s);
}

TEST(MarketTickerLook, EntriesAndTheTickRule) {
  struct Case {
    Json entry;
    const char* name;
    const char* volume;
    const char* change;
    bool rising;
  };
  // Names are put in capitals, and a missing name or volume becomes MED or 0. The minus-zero case
  // matters because plain number formatting can print "-0.0"; it has to read "+0.0%" and count as
  // rising. The last case gives the change as text.
  const Case cases[] = {
      {Json{{"name", "amoxicillin"}, {"volume", 340}, {"fluctuation", 2.5}}, "AMOXICILLIN",
       "340 RX", "+2.5%", true},
      {Json{{"name", "x"}, {"fluctuation", -0.4}}, "X", "0 RX", "-0.4%", false},
      {Json{{"volume", 3}}, "MED", "3 RX", "+0.0%", true},
      {Json{{"fluctuation", -0.0}}, "MED", "0 RX", "+0.0%", true},
      {Json{{"fluctuation", "3"}}, "MED", "0 RX", "+3.0%", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.dump());
    const TickerEntryLook look = tickerEntryLook(c.entry);
    EXPECT_EQ(look.name, QString::fromUtf8(c.name));
    EXPECT_EQ(look.volume, QString::fromUtf8(c.volume));
    EXPECT_EQ(look.change, QString::fromUtf8(c.change));
    EXPECT_EQ(look.rising, c.rising);
  }
  // The offset grows by one per tick until it is 50 short of the second argument, then jumps back
  // to 50. With 1000, 949 still moves on to 950, but 950 goes to 50 and not to 951.
  EXPECT_EQ(nextTickerOffset(100, 1000), 101);
  EXPECT_EQ(nextTickerOffset(949, 1000), 950);
  EXPECT_EQ(nextTickerOffset(950, 1000), 50);
}

class MarketTickerStripTest : public test::WidgetTest {};

TEST_F(MarketTickerStripTest, AnEndlessRowThatMovesOnTheClockAndStopsWhenRemoved) {
  // Declared before the strip, so that it is destroyed after it; the strip keeps its timer on this
  // clock.
  test::FakeClock clock;
  auto strip = std::make_unique<MarketTickerStrip>(
      std::vector<Json>{Json{{"name", "a"}}, Json{{"name", "b"}}, Json{{"name", "c"}}}, clock);
  // Three entries repeated a thousand times make 3000 places. A place maps to its entry by the
  // remainder, so place 4 shows entry 4 % 3 = 1.
  EXPECT_EQ(strip->placeCount(), 3000);
  EXPECT_EQ(strip->entryOfPlace(4), 1);
  strip->resize(600, 40);
  strip->show();
  // The strip doesn't have to run as soon as it is shown, and ticks advanced before it started
  // would be lost.
  ASSERT_TRUE(waitUntil([&] { return strip->isRunning(); }));
  // Five intervals at one step each give an offset of 5.
  clock.advance(MarketTickerStrip::kTickInterval * 5);
  EXPECT_EQ(strip->offset(), 5);
  const auto [first, last] = strip->visiblePlaces();
  // Of the 3000 places, just those in view may be used. The 2 on top of the whole places that fit
  // into 600 pixels allows for the ones cut off at either edge.
  EXPECT_LE(last - first + 1, 600 / strip->placeWidth() + 2) << "only the places in view";
  // Proves that a timer is pending before the strip goes, since the zero checked afterwards would
  // otherwise mean nothing.
  EXPECT_GT(clock.pendingCount(), 0u);
  strip.reset();
  EXPECT_EQ(clock.pendingCount(), 0u) << "removing the strip stops its timer";
}

class MarketInsightsScreenTest : public test::PublicScreensTest {
 protected:
  // The animation switch is static and so outlives each test. It is turned off here to have the
  // screen in its final form at once, and TearDown turns it on again for whatever runs next.
  void SetUp() override {
    PublicScreensTest::SetUp();
    MarketInsightsScreen::setAnimationsEnabled(false);
  }
  void TearDown() override {
    MarketInsightsScreen::setAnimationsEnabled(true);
    PublicScreensTest::TearDown();
  }
  // Opens the page with the given reply and brings the host to the given width, which decides the
  // layout. It returns when the content is shown and at least one request has been made, so the
  // content page alone isn't taken as proof of a load.
  MarketInsightsScreen* openInsights(int width, const ServerJson& data) {
    server.on("GET", u"/api/public/market-insights/"_s, Reply::success(data));
    auto* screen = qobject_cast<MarketInsightsScreen*>(open(u"/public/market-insights"_s));
    EXPECT_NE(screen, nullptr);
    host->resize(width, 900);
    EXPECT_TRUE(waitUntil([&] {
      return screen->shownPage() == u"content"_s &&
             !requests(u"/api/public/market-insights/"_s).isEmpty();
    }));
    QCoreApplication::processEvents();
    // Widgets given up with deleteLater can still be found as children until they are deleted.
    // Flushing them keeps later findChild calls from hitting parts of a replaced layout.
    flushDeletes();
    return screen;
  }
};

TEST_F(MarketInsightsScreenTest, WideAndNarrowLayoutsAndWhatHidesWithoutData) {
  setLanguage("en");
  MarketInsightsScreen* screen = openInsights(1280, marketData(1234.9));
  EXPECT_EQ(screen->figureColumns(), 4);
  EXPECT_TRUE(screen->cardsSideBySide());
  EXPECT_NE(screen->ticker(), nullptr);
  EXPECT_EQ(screen->findChild<QLabel*>(u"marketFigure_total_rx"_s)->text(), u"1234"_s);
  EXPECT_EQ(screen->findChild<QLabel*>(u"marketFigure_growth_pct"_s)->text(), u"▼ -3.2%"_s);
  QStringList shares;
  for (QLabel* l : screen->findChildren<QLabel*>(u"marketShareValue"_s)) shares << l->text();
  // The last value comes from the category card: its single entry holds 2 of 2, thus 100%.
  EXPECT_EQ(shares, (QStringList{u"75.0%"_s, u"25.0%"_s, u"100.0%"_s}));
  test::saveScreenshot(*host, u"public"_s, u"market_insights_wide_en"_s);

  // Resizing the open page must rearrange it without a new load, from four columns to two and from
  // cards side by side to stacked ones.
  host->resize(800, 900);
  QCoreApplication::processEvents();
  flushDeletes();
  EXPECT_EQ(screen->figureColumns(), 2);
  EXPECT_FALSE(screen->cardsSideBySide());

  // No ticker entries, no suppliers, no top medications.
  ServerJson sparse = marketData(5, ServerJson::array());
  sparse["supplier_distribution"] = ServerJson::array();
  sparse["top_medications"] = ServerJson::array();
  server.on("GET", u"/api/public/market-insights/"_s, Reply::success(sparse));
  // Choosing another window makes the open page load the sparse reply set just above.
  QTest::mouseClick(screen->findChild<QPushButton*>(u"marketChip_weekly"_s), Qt::LeftButton);
  // The request is seen before its reply has been laid out, so the wait also asks for the label
  // that appears once the medications are empty.
  ASSERT_TRUE(waitUntil([&] {
    return requests(u"/api/public/market-insights/"_s).last().queryItem(u"timeframe"_s) ==
               u"weekly"_s &&
           screen->findChild<QLabel*>(u"marketNoMedications"_s) != nullptr;
  }));
  QCoreApplication::processEvents();
  flushDeletes();
  // Each part hides by its own data: the ticker and the supplier card go, while the category card
  // stays because its list still has an entry.
  EXPECT_EQ(screen->ticker(), nullptr);
  EXPECT_EQ(screen->findChild<QWidget*>(u"marketSupplierCard"_s), nullptr);
  EXPECT_NE(screen->findChild<QWidget*>(u"marketCategoryCard"_s), nullptr);
}

TEST_F(MarketInsightsScreenTest, ScreenshotsWithDataAndWithTheBanner) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    host.reset();
    // Starts each language with a new host and router, so that the error banner of the previous
    // round isn't carried over.
    router.reset();
    MarketInsightsScreen* screen = openInsights(800, marketData(12480));
    test::saveScreenshot(*host, u"public"_s,
                         u"market_insights_narrow_"_s + QLatin1String(language));
    // Set after the first load has succeeded, so there are figures on the page when the refresh
    // fails. The good reply is set again by openInsights in the next round.
    server.on("GET", u"/api/public/market-insights/"_s, Reply::error(503, u"down"_s));
    QTest::mouseClick(screen->findChild<QPushButton*>(u"marketRefreshButton"_s), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return screen->findChild<QLabel*>(u"marketErrorText"_s) != nullptr; }));
    QCoreApplication::processEvents();
    // The banner must appear along with the figures and not in place of them.
    EXPECT_NE(screen->findChild<QLabel*>(u"marketFigure_total_rx"_s), nullptr);
    // The wide picture is taken from the same page, so the banner has to survive the change of
    // layout. Events run once more after the old widgets are deleted, to let the new layout settle
    // before the screenshot.
    host->resize(1280, 900);
    QCoreApplication::processEvents();
    flushDeletes();
    QCoreApplication::processEvents();
    test::saveScreenshot(*host, u"public"_s,
                         u"market_insights_banner_wide_"_s + QLatin1String(language));
  }
}

}  // namespace
}  // namespace hc
