// The CFO hub over five notifiers of the test's own against the loopback
// server: the KPI grid's columns, the figures it reads, the order of the
// refresh, the module tiles and the actions sheet.

#include "features/finance/ui/cfo_hub_screen.h"

#include "finance_screen_fixture.h"

#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/financial_reports_notifier.h"
#include "features/finance/state/tpa_claims_notifier.h"
#include "features/finance/state/waterfall_notifier.h"
#include "features/finance/ui/finance_status_chip.h"
#include "features/finance/ui/journal_voucher_dialog.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Shows a CfoHubScreen over real notifiers whose data comes from scripted server replies. Tests
// change the replies, run the loads, let the event loop turn and then read the cards, tiles and
// buttons as a user would see them. The hub holds plain pointers to the notifiers, so widgets have
// to be deleted before the notifiers, and the notifiers before the base fixture is torn down. Four
// notifiers belong to this class, while the chart of accounts state comes from the base fixture.
class CfoHubScreenTest : public test::FinanceScreenFixture {
 protected:
  // The base fixture has to be set up first. The ledger paths then answer with empty lists, so a
  // refresh finds a reply for them and the cards start from zero; tests add the figures they need.
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
    for (const char* path :
         {"/api/finance/coa/", "/api/finance/trial-balance/", "/api/finance/journal-entries/",
          "/api/finance/surgery-cases/", "/api/finance/reports/department-revenue/"}) {
      server.on("GET", QString::fromLatin1(path), Reply::success(ServerJson::array()));
    }
  }
  // The order matters: the widgets go first, pending deletions included, because they still point
  // at the notifiers. Resetting the notifiers here, and not in the destructor, ends them before
  // the base fixture takes down what they use.
  void TearDown() override {
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    claims.reset();
    waterfall.reset();
    shifts.reset();
    reports.reset();
    FinanceScreenFixture::TearDown();
  }

  // The window owns the hub, and TearDown deletes it from there. The default width of 1000 gives
  // the three column layout, and the turn of the event loop lets the layout settle before a test
  // reads positions or texts.
  CfoHubScreen* showHub(int width = 1000) {
    auto* hub = new CfoHubScreen(router,
                                 {.chart = &ledgerState(),
                                  .reports = reports.get(),
                                  .shifts = shifts.get(),
                                  .waterfall = waterfall.get(),
                                  .claims = claims.get()},
                                 &window);
    window.resize(width, 900);
    hub->resize(width, 900);
    hub->show();
    QCoreApplication::processEvents();
    return hub;
  }
  // Cards are numbered from 1, so number 3 is index 2. The part is the label's object name; a name
  // that is not found gives null, which the callers do not check.
  static QLabel* kpi(const CfoHubScreen& hub, int number, const QString& part) {
    return hub.kpiCards().at(number - 1)->findChild<QLabel*>(part);
  }

  // Held by pointer so that TearDown can destroy the notifiers at a chosen moment, after the
  // widgets.
  std::unique_ptr<FinancialReportsNotifier> reports =
      std::make_unique<FinancialReportsNotifier>(ledger, &clock);
  std::unique_ptr<CashierShiftsNotifier> shifts =
      std::make_unique<CashierShiftsNotifier>(ledger, finance);
  std::unique_ptr<WaterfallNotifier> waterfall = std::make_unique<WaterfallNotifier>(ledger);
  std::unique_ptr<TpaClaimsNotifier> claims = std::make_unique<TpaClaimsNotifier>(ledger);
};

TEST_F(CfoHubScreenTest, KpiGridHasThreeColumnsAboveNineHundredTwoAboveSixHundredElseOne) {
  CfoHubScreen* hub = showHub();
  // Both limits are exclusive, so each is tested on the limit and one pixel above it: 900 still
  // gives two columns, 901 gives three.
  const struct {
    int width;
    int columns;
  } cases[] = {{1280, 3}, {901, 3}, {900, 2}, {601, 2}, {600, 1}, {420, 1}};
  for (const auto& c : cases) {
    hub->resize(c.width, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(hub->kpiColumns(), c.columns) << c.width;
  }
  // The loop ended at 420 wide with one column. Back at three columns, cards 0 to 2 share the
  // first row and card 3 starts the second.
  hub->resize(901, 900);
  QCoreApplication::processEvents();
  EXPECT_EQ(hub->kpiCards()[2]->y(), hub->kpiCards()[0]->y());
  EXPECT_GT(hub->kpiCards()[3]->y(), hub->kpiCards()[0]->y());
}

TEST_F(CfoHubScreenTest, FiguresComeFromTheFiveNotifiersAndStayInRials) {
  CfoHubScreen* hub = showHub();
  EXPECT_TRUE(hub->ledgerChip()->agrees()) << "before any trial balance";
  EXPECT_EQ(hub->ledgerChip()->text(), u"GL Balanced"_s);
  EXPECT_EQ(kpi(*hub, 1, u"kpiValue"_s)->text(), u"0.00 YER"_s);
  EXPECT_EQ(kpi(*hub, 3, u"kpiSubtitle"_s)->text(), u"Margin: 0%"_s);
  EXPECT_EQ(kpi(*hub, 4, u"kpiSubtitle"_s)->text(), u"Drawer Closed"_s);

  // A shift is served but marked closed: the card shows its cash, 5000 + 1250 = 6250, and still
  // says the drawer is closed.
  server.on("GET", "/api/hospital/cashier/shifts/",
            Reply::success({{"id", 7},
                            {"starting_cash", "5000.00"},
                            {"total_collected", 1250},
                            {"is_closed", true}}));
  // The third claim has claimed_amount in place of total_billed_amount, and both count: 100 +
  // 250.50 + 49.5 = 400. The subtitle counts all three rows whatever their status.
  server.on("GET", "/api/finance/tpa-claims/",
            Reply::success({{{"id", 1}, {"total_billed_amount", "100"}, {"status", "DENIED"}},
                            {{"id", 2}, {"total_billed_amount", "250.50"}, {"status", "DRAFT"}},
                            {{"id", 3}, {"claimed_amount", 49.5}, {"status", "APPROVED"}}}));
  // The margin is shown with one decimal, so -5.89 becomes -5.9%.
  server.on("GET", "/api/finance/reports/profit-and-loss/",
            Reply::success({{"total_revenue", "9000"},
                            {"total_operating_expenses", "9530"},
                            {"net_income", "-530"},
                            {"net_profit_margin_percent", "-5.89"}}));
  test::await(shifts->loadActiveShift());
  test::await(claims->loadClaims());
  test::await(reports->loadProfitAndLoss());
  // The display currency changes the badge but not the cards, which go on showing YER.
  reports->setDisplayCurrency(u"USD"_s);
  QCoreApplication::processEvents();

  EXPECT_EQ(kpi(*hub, 4, u"kpiValue"_s)->text(), u"6250.00 YER"_s);
  EXPECT_EQ(kpi(*hub, 4, u"kpiSubtitle"_s)->text(), u"Drawer Closed"_s);
  EXPECT_EQ(kpi(*hub, 5, u"kpiValue"_s)->text(), u"400.00 YER"_s);
  EXPECT_EQ(kpi(*hub, 5, u"kpiSubtitle"_s)->text(), u"3 pending claims"_s);
  EXPECT_EQ(hub->currencyBadge()->text(), u"Base Currency: USD"_s);
  EXPECT_EQ(kpi(*hub, 3, u"kpiValue"_s)->text(), u"-530.00 YER"_s);
  EXPECT_EQ(kpi(*hub, 3, u"kpiSubtitle"_s)->text(), u"Margin: -5.9%"_s);
  // A negative net income turns the figure and its icon the same red.
  EXPECT_EQ(labelColour(hub->kpiCards()[2], u"kpiValue"_s), QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(kpi(*hub, 3, u"kpiIcon"_s)->property("colour").value<QColor>(),
            QColor(0xD6, 0x3B, 0x3B));

  // The open shift replaces the closed one and has no collections, so the card falls back to the
  // float of 300.
  server.on("GET", "/api/hospital/cashier/shifts/",
            Reply::success({{"id", 8}, {"starting_cash", "300"}, {"is_closed", false}}));
  test::await(shifts->loadActiveShift());
  QCoreApplication::processEvents();
  EXPECT_EQ(kpi(*hub, 4, u"kpiSubtitle"_s)->text(), u"Active Open Shift"_s);
  EXPECT_EQ(kpi(*hub, 4, u"kpiValue"_s)->text(), u"300.00 YER"_s);
}

TEST_F(CfoHubScreenTest, RefreshAllStartsTheFiveLoadsInOrderWithoutWaiting) {
  CfoHubScreen* hub = showHub();
  QStringList started;
  // Notes each notifier's name the first time it reports loading; later loading states of the same
  // notifier are skipped, so the list holds the order of the starts.
  const auto watch = [&started](auto* notifier, const QString& name) {
    // The signal has to be named through its class, so the pointer is stripped from the type
    // deduced for each notifier.
    QObject::connect(notifier, &std::remove_pointer_t<decltype(notifier)>::stateChanged, notifier,
                     [&started, name](const auto& state) {
                       if (state.isLoading && !started.contains(name)) started << name;
                     });
  };
  watch(&ledgerState(), u"chart"_s);
  watch(reports.get(), u"reports"_s);
  watch(shifts.get(), u"shift"_s);
  watch(waterfall.get(), u"waterfall"_s);
  watch(claims.get(), u"claims"_s);
  // A slow claims reply makes sure that one load is still running when the click returns.
  server.on("GET", "/api/finance/tpa-claims/",
            Reply::success(ServerJson::array()).after(std::chrono::milliseconds(200)));
  QTest::mouseClick(hub->refreshButton(), Qt::LeftButton);
  // Read straight after the click without a turn of the event loop, so all five loads must have
  // started inside the click handler.
  EXPECT_EQ(started,
            (QStringList{u"chart"_s, u"reports"_s, u"shift"_s, u"waterfall"_s, u"claims"_s}));
  EXPECT_TRUE(claims->state().isLoading) << "the button does not wait";
  EXPECT_EQ(hub->refreshButton()->toolTip(), u"Refresh All"_s);

  // The pull waits for all five.
  test::await(hub->refreshAndWait());
  // Claims had the delayed reply, so it would still be loading if the wait had ended early.
  EXPECT_FALSE(claims->state().isLoading);
  EXPECT_FALSE(reports->state().isLoading);
  EXPECT_FALSE(ledgerState().state().isLoading);
}

TEST_F(CfoHubScreenTest, TilesPushTheirRoutesWithArrowsByReadingDirection) {
  CfoHubScreen* hub = showHub();
  // An assertion that stops the test, because the lines below index into the tiles.
  ASSERT_EQ(hub->moduleTiles().size(), 9u);
  QStringList routes;
  for (QWidget* tile : hub->moduleTiles()) routes << tile->property("route").toString();
  EXPECT_EQ(routes,
            (QStringList{u"/finance/coa"_s, u"/finance/chargemaster"_s, u"/finance/reports/pnl"_s,
                         u"/finance/reports/balance-sheet"_s, u"/finance/shifts/reconcile"_s,
                         u"/doctor/surgeries"_s, u"/finance/waterfall"_s, u"/finance/tpa-claims"_s,
                         u"/finance/expenses"_s}));
  EXPECT_EQ(hub->moduleTiles()[0]->findChild<QLabel*>(u"cfoModuleArrow"_s)->property("icon"),
            u"arrow_forward_ios"_s);
  QTest::mouseClick(hub->moduleTiles()[3], Qt::LeftButton);
  EXPECT_EQ(router.location(), u"/finance/reports/balance-sheet"_s);

  // The language changes while the hub is on screen, and the same tile has to turn its arrow.
  setLanguage("ar");
  QCoreApplication::processEvents();
  EXPECT_EQ(hub->moduleTiles()[0]->findChild<QLabel*>(u"cfoModuleArrow"_s)->property("icon"),
            u"arrow_back_ios"_s);
}

TEST_F(CfoHubScreenTest, ActionsSheetClosesBeforeItOpensTheJournalVoucher) {
  CfoHubScreen* hub = showHub();
  QTest::mouseClick(hub->actionsButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  auto* sheetContent = window.findChild<QWidget*>(u"cfoActionsSheet"_s);
  ASSERT_TRUE(sheetContent);
  const auto entries = sheetContent->findChildren<QPushButton*>(u"cfoAction"_s);
  ASSERT_EQ(entries.size(), 5);
  QTest::mouseClick(entries[0], Qt::LeftButton);
  // The voucher opens some turns of the event loop after the click, so the test polls for it.
  ASSERT_TRUE(test::waitUntil([&] { return openSheet<JournalVoucherDialog>() != nullptr; }));
  // A closed sheet may still await its deferred deletion; without this flush the search below
  // could find it.
  flushDeletes();
  EXPECT_FALSE(window.findChild<QWidget*>(u"cfoActionsSheet"_s)) << "the actions sheet is gone";
}

}  // namespace
}  // namespace hc
