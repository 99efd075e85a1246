// The balance sheet and the profit and loss screens over a reports notifier
// of the test's own against the loopback server: the verdict chip, the card
// layout, the display currency and the dates picked.

#include "features/finance/ui/balance_sheet_screen.h"
#include "features/finance/ui/profit_loss_screen.h"

#include "finance_screen_fixture.h"

#include "features/finance/state/financial_reports_notifier.h"
#include "features/finance/ui/finance_status_chip.h"
#include "support/fake_clock.h"
#include "support/fake_date_time_picker.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

const QString kSheetPath = u"/api/finance/reports/balance-sheet/"_s;
const QString kPnlPath = u"/api/finance/reports/profit-and-loss/"_s;
const QString kDepartmentsPath = u"/api/finance/reports/department-revenue/"_s;

// The figures agree, 500.00 - 35.00 = 465.00 on both sides, while the flag says false, so a chip
// that compared totals itself would be caught. One Arabic name is empty to bring out the fallback
// to English.
const ServerJson kShownSheet{
    {"as_of_date", "2026-01-15"},
    {"current_assets",
     {{{"code", "1010"}, {"name_ar", "النقدية"}, {"name_en", "Cash Till"}, {"balance", "500.00"}}}},
    {"non_current_assets",
     {{{"code", "1690"},
       {"name_ar", ""},
       {"name_en", "Accumulated Depreciation"},
       {"balance", "-35.00"}}}},
    {"total_assets", "465.00"},
    {"current_liabilities", ServerJson::array()},
    {"equity", {{{"code", "3010"}, {"name_en", "Capital"}, {"balance", "465.00"}}}},
    {"total_liabilities_and_equity", "465.00"},
    {"is_in_equilibrium", false}};

// Only the two amounts vary. The period stays June 2025, which no test asks for, and the margin
// stays -12.34 whatever the net income, so a test can tell which field a widget really follows.
ServerJson pnlWith(const char* netIncome, const char* grossProfit) {
  return {
      {"period", {{"start_date", "2025-06-01"}, {"end_date", "2025-06-30"}}},
      {"revenue_streams", {{{"code", "4010"}, {"name_en", "Consultations"}, {"amount", "140"}}}},
      {"total_revenue", "140"},
      {"total_cogs", "0"},
      {"gross_profit", grossProfit},
      {"total_operating_expenses", "0"},
      {"net_income", netIncome},
      {"net_profit_margin_percent", "-12.34"}};
}

class StatementScreensTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
    // The clock is set before the notifier is built, because the default dates come from it: the
    // balance sheet as of 2026-01-15 and the profit and loss from 2026-01-01 to 2026-01-15.
    clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
    reports = std::make_unique<FinancialReportsNotifier>(ledger, &clock);
  }
  // The screens keep a raw pointer to the notifier, so they are deleted for good before it is
  // reset.
  void TearDown() override {
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    reports.reset();
    FinanceScreenFixture::TearDown();
  }

  // All three paths are served because a full load also asks for the department revenue, not just
  // the two statements.
  void serveStatements(const ServerJson& sheet, const ServerJson& pnl) {
    server.on("GET", kSheetPath, Reply::success(sheet));
    server.on("GET", kPnlPath, Reply::success(pnl));
    server.on("GET", kDepartmentsPath, Reply::success(ServerJson::array()));
  }
  // Starts no load itself: a test awaits loadAll before this call to get a filled screen, or after
  // it to watch the screen fill.
  template <typename Screen>
  Screen* show(int width) {
    auto* screen = new Screen(router, reports.get(), &window);
    screen->resize(width, 900);
    screen->show();
    QCoreApplication::processEvents();
    return screen;
  }
  // Names come in the order findChildren walks the card's children, so the comparisons also check
  // the order of the lines.
  static QStringList lineNames(const QWidget* card) {
    QStringList names;
    for (const QWidget* row : card->findChildren<QWidget*>(u"sheetLine"_s)) {
      names << row->findChild<QLabel*>(u"sheetLineName"_s)->text();
    }
    return names;
  }
  static QString rowAmount(const QWidget* screen, const QString& row) {
    const auto* found = screen->findChild<QWidget*>(row);
    // A row that is not found gives an empty string, which makes the comparison fail instead of
    // crashing the run.
    return found ? found->findChild<QLabel*>(u"pnlRowAmount"_s)->text() : QString();
  }

  std::unique_ptr<FinancialReportsNotifier> reports;
  // Hands out the dates and ranges queued in it, acts as cancelled when none is queued, and
  // records what each request asked for.
  test::ScopedDateTimePicker picker;
  test::ScopedAppClock scopedClock{clock};  // "today" of the pickers' bounds
};

TEST_F(StatementScreensTest, BalanceSheetChipIsTheServersFlagAndLinesFallBackToEnglish) {
  serveStatements(kShownSheet, pnlWith("0", "0"));
  auto* screen = show<BalanceSheetScreen>(900);
  EXPECT_TRUE(screen->showsProgress() || !reports->state().balanceSheet);
  // Before a statement arrives the chip must not claim agreement, even though an empty statement
  // that has been loaded counts as balanced.
  EXPECT_FALSE(screen->equilibriumChip()->agrees()) << "no statement yet";
  EXPECT_EQ(screen->equilibriumChip()->text(), u"Unbalanced"_s);

  test::await(reports->loadAll());
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen->showsProgress());
  // The totals agree, but the chip follows the server's flag alone.
  EXPECT_FALSE(screen->equilibriumChip()->agrees());
  EXPECT_EQ(lineNames(screen->assetsCard()),
            (QStringList{u"Cash Till"_s, u"Accumulated Depreciation"_s}));
  EXPECT_EQ(screen->findChild<QWidget*>(u"balanceSheetTotalAssets"_s)
                ->findChild<QLabel*>(u"sheetLineAmount"_s)
                ->text(),
            u"465.00 YER"_s);
  setLanguage("ar");
  QCoreApplication::processEvents();
  // The empty Arabic name falls back to the English one, and the line stays in its place.
  EXPECT_EQ(lineNames(screen->assetsCard()),
            (QStringList{u"النقدية"_s, u"Accumulated Depreciation"_s}));
  EXPECT_EQ(screen->equilibriumChip()->text(), u"تنبيه: فرق بالميزان"_s);
}

TEST_F(StatementScreensTest, BalanceSheetCardsStackAtEightHundredAndStandSideBySideAbove) {
  // With nothing cached, the load yields an empty statement rather than none, which is what the
  // zero totals and the green chip below rest on.
  offline = true;
  test::await(reports->loadAll());
  auto* screen = show<BalanceSheetScreen>(800);
  EXPECT_FALSE(screen->cardsSideBySide());
  // One pixel over the limit: 800 still stacks the cards, 801 puts them side by side.
  screen->resize(801, 900);
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen->cardsSideBySide());
  EXPECT_LT(screen->assetsCard()->x(), screen->liabilitiesCard()->x());
  EXPECT_EQ(screen->assetsCard()->y(), screen->liabilitiesCard()->y());

  // An offline first start: the empty statement, in equilibrium.
  EXPECT_TRUE(lineNames(screen->assetsCard()).isEmpty());
  EXPECT_TRUE(lineNames(screen->liabilitiesCard()).isEmpty());
  EXPECT_EQ(screen->findChild<QWidget*>(u"balanceSheetTotalLiabilities"_s)
                ->findChild<QLabel*>(u"sheetLineAmount"_s)
                ->text(),
            u"0.00 YER"_s);
  EXPECT_TRUE(screen->equilibriumChip()->agrees());
  EXPECT_EQ(screen->equilibriumChip()->text(), u"Equilibrium Valid"_s);

  // In Arabic the assets still come first, on the right.
  setLanguage("ar");
  // The direction is set by hand, so the mirrored layout does not depend on the language switch.
  // Mirrored, the first card has the larger x.
  screen->setLayoutDirection(Qt::RightToLeft);
  QCoreApplication::processEvents();
  EXPECT_GT(screen->assetsCard()->x(), screen->liabilitiesCard()->x());
}

TEST_F(StatementScreensTest, BalanceSheetDatePickedReloadsTheBalanceSheetAlone) {
  serveStatements(kShownSheet, pnlWith("0", "0"));
  test::await(reports->loadAll());
  auto* screen = show<BalanceSheetScreen>(700);
  // Forgets the requests of the first load, so that the counts below cover only what the picker
  // causes.
  server.clearReceived();

  test::await(screen->selectDate());  // cancelled
  ASSERT_EQ(picker->dateRequests.size(), 1u);
  // The picker opens on the current date, with bounds from the start of 2020 to one year after the
  // clock's today.
  EXPECT_EQ(picker->dateRequests[0],
            (DatePickRequest{QDate(2026, 1, 15), QDate(2020, 1, 1), QDate(2027, 1, 15)}));
  EXPECT_TRUE(server.received().isEmpty());

  // The answer has to be queued before the click, as the picker is asked while the click is being
  // handled.
  picker->dates.push_back(QDate(2025, 12, 31));
  QTest::mouseClick(screen->selectDateButton(), Qt::LeftButton);
  // isLoading is false before the reload starts too, so the wait also demands that a request has
  // arrived.
  ASSERT_TRUE(
      test::waitUntil([&] { return !server.received().isEmpty() && !reports->state().isLoading; }));
  ASSERT_EQ(server.received().size(), 1);
  EXPECT_EQ(server.received()[0].path, kSheetPath);
  EXPECT_EQ(server.received()[0].queryItem(u"as_of_date"_s), u"2025-12-31"_s);
  QCoreApplication::processEvents();
  // The server still replies with as_of_date 2026-01-15, so this text can only come from the date
  // picked.
  EXPECT_EQ(screen->findChild<QLabel*>(u"balanceSheetDate"_s)->text(), u"2025-12-31"_s);
}

TEST_F(StatementScreensTest, ProfitLossConvertsEveryAmountButTheMargin) {
  serveStatements(kShownSheet, pnlWith("-530", "-70"));
  test::await(reports->loadAll());
  auto* screen = show<ProfitLossScreen>(720);
  server.clearReceived();

  // The expected texts follow from 530 YER to the dollar and 140 to the riyal: -530 gives -1.00
  // USD and -3.79 SAR, and 140 gives 0.26 USD and 1.00 SAR. Going back to entry 0 shows the
  // original amounts, so the conversion starts from the stored figure and not from the one last
  // shown.
  const struct {
    int menu;
    const char* netIncome;
    const char* revenue;
  } cases[] = {
      {1, "-1.00 USD", "0.26 USD"}, {2, "-3.79 SAR", "1.00 SAR"}, {0, "-530.00 YER", "140.00 YER"}};
  for (const auto& c : cases) {
    // Emitting the signal stands for the user's choice; it does not move the combo box's own
    // index.
    screen->currencyMenu()->activated(c.menu);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->netIncomeLabel()->text(), QString::fromUtf8(c.netIncome));
    EXPECT_EQ(rowAmount(screen, u"pnlTotalRevenue"_s), QString::fromUtf8(c.revenue));
    // A percentage has no currency: -12.34 is rounded to one decimal and stays the same in every
    // case.
    EXPECT_EQ(screen->marginChip()->text(), u"Margin: -12.3%"_s);
  }
  EXPECT_TRUE(screen->marginChip()->property("negative").toBool());
  EXPECT_EQ(screen->currencyMenu()->currentText(), u"YER \uFDFC"_s);
  EXPECT_TRUE(server.received().isEmpty()) << "the currency is never asked of the server";
  // A negative gross profit stays green.
  EXPECT_EQ(labelColour(screen->findChild<QWidget*>(u"pnlGrossProfit"_s), u"pnlRowAmount"_s),
            QColor(0x16, 0xC6, 0x0C));
}

TEST_F(StatementScreensTest,
       ProfitLossPeriodIsTheChosenOneAndARangeReloadsStatementAndDepartments) {
  serveStatements(kShownSheet, pnlWith("0", "0"));
  test::await(reports->loadAll());
  auto* screen = show<ProfitLossScreen>(720);
  // The statement came back for June; the line tells the period asked for.
  EXPECT_EQ(screen->periodLabel()->text(), u"2026-01-01  \u2794  2026-01-15"_s);
  EXPECT_EQ(screen->marginChip()->text(), u"Margin: -12.3%"_s);
  // The chip's colour goes by the net income and not by the margin it prints: the text is -12.3%,
  // but a net income of 0 is not negative.
  EXPECT_FALSE(screen->marginChip()->property("negative").toBool()) << "net income 0";
  server.clearReceived();

  test::await(screen->selectDates());  // cancelled
  ASSERT_EQ(picker->rangeRequests.size(), 1u);
  // The range offered first is the period in use, within the same bounds as the balance sheet's
  // picker.
  EXPECT_EQ(picker->rangeRequests[0],
            (DateRangePickRequest{
                {QDate(2026, 1, 1), QDate(2026, 1, 15)}, QDate(2020, 1, 1), QDate(2027, 1, 15)}));
  EXPECT_TRUE(server.received().isEmpty());

  picker->ranges.push_back(DateRange{QDate(2025, 11, 1), QDate(2025, 11, 30)});
  QTest::mouseClick(screen->selectDatesButton(), Qt::LeftButton);
  // Both requests must have arrived and the load must have ended; either condition alone could
  // hold too early.
  ASSERT_TRUE(test::waitUntil(
      [&] { return server.received().size() == 2 && !reports->state().isLoading; }));
  QStringList paths;
  for (const auto& r : server.received()) paths << r.path;
  // Sorted because the two requests may arrive in either order. The balance sheet is absent, as it
  // has no part in the range.
  paths.sort();
  EXPECT_EQ(paths, (QStringList{kDepartmentsPath, kPnlPath}));
  EXPECT_EQ(server.received("GET", kPnlPath)[0].query, "start_date=2025-11-01&end_date=2025-11-30");
  QCoreApplication::processEvents();
  // The statement served is still June's, so the label shows the period picked.
  EXPECT_EQ(screen->periodLabel()->text(), u"2025-11-01  \u2794  2025-11-30"_s);
}

TEST_F(StatementScreensTest, ProfitLossWithoutAStatementShowsZeroesAndAGreenChip) {
  auto* screen = show<ProfitLossScreen>(720);
  EXPECT_EQ(screen->netIncomeLabel()->text(), u"0.00 YER"_s);
  // "0%" is the text without any statement; once the offline load has put an empty one in place,
  // its margin is formatted with a decimal as "0.0%".
  EXPECT_EQ(screen->marginChip()->text(), u"Margin: 0%"_s);
  EXPECT_FALSE(screen->marginChip()->property("negative").toBool());
  offline = true;
  test::await(reports->loadAll());
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->marginChip()->text(), u"Margin: 0.0%"_s);
}

}  // namespace
}  // namespace hc
