// The chargemaster grid and its bulk adjustment sheet, driven against the
// loopback server over a chargemaster notifier of the test's own.

#include "features/finance/ui/chargemaster_screen.h"
#include "features/finance/ui/bulk_tariff_adjust_sheet.h"

#include "finance_screen_fixture.h"
#include "print_through_server.h"

#include "core/theme/app_fonts.h"
#include "features/finance/data/chargemaster_repository.h"
#include "features/finance/state/chargemaster_notifier.h"
#include "shell/widgets/ui/column_filter_header.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Exercises the price grid as a user would, with keys and clicks, and checks both what the screen
// shows and what reaches the server. The fixture's notifier loads the catalog, the grid shows it,
// and an edited cell or an executed bulk sheet goes back through the notifier as a POST. Replies
// are asynchronous, so the tests wait for a cell or a request count to change before they compare.
// Screen and sheets use the notifier, which therefore has to outlive them. The constant is the
// tariff column, the one the edits are typed into.
constexpr int kPrice = 4;

// Each row covers a different reading: 1024 has a cost of 0 beside a price of 1500, 2 has neither
// price nor category, and 3 has its price as text. The capital XRAY in the Arabic name of row 2 is
// there for the search test.
const ServerJson kProcedures = ServerJson::parse(R"([
  {"id": 1024, "name": "Chest XRAY", "name_ar": "أشعة صدر", "modality": "X-Ray", "cost": 0, "price": 1500},
  {"id": 2, "name": "Arm sling", "name_ar": "حمالة XRAY"},
  {"id": 3, "name": "Ultrasound", "name_ar": "موجات صوتية", "category": "Imaging", "price": "2500.5"}])");

// Gives each test its own notifier and helpers that read cells and type prices through the real
// grid.
class ChargemasterScreenTest : public test::FinanceScreenFixture {
 protected:
  // The catalog reply is in place before a screen exists, so the first load finds three items.
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
    server.on("GET", u"/api/catalog/procedures/"_s, Reply::success(kProcedures));
  }
  // Screen and sheets are deleted, deferred deletions included, before the notifier they point to,
  // and the notifier before the base fixture.
  void TearDown() override {
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    prices.reset();
    FinanceScreenFixture::TearDown();
  }

  // Returns a screen that is already filled: the load is awaited and the event loop turned once,
  // so the grid has taken up the items. The window owns the screen and TearDown deletes it.
  ChargemasterScreen* showScreen() {
    auto* screen = new ChargemasterScreen(router, prices.get(), &window);
    screen->resize(900, 700);
    screen->show();
    test::await(prices->loadCatalog());
    QCoreApplication::processEvents();
    return screen;
  }

  // A cell's text without the marks that keep an amount whole left to right.
  static QString cell(const ChargemasterScreen& screen, int row, int column) {
    QString text = screen.grid()->model()->index(row, column).data().toString();
    return text.remove(QRegularExpression(u"[\\x{2066}-\\x{2069}]"_s));
  }
  // Reads the rows as the view's model has them, so after a search or a filter the list holds just
  // the rows still shown, in their order.
  static QStringList column(const ChargemasterScreen& screen, int column) {
    QStringList texts;
    for (int row = 0; row < screen.grid()->model()->rowCount(); ++row)
      texts << cell(screen, row, column);
    return texts;
  }
  // Enter on the row's tariff cell, the text typed over it, Enter again.
  static void typePrice(ChargemasterScreen& screen, int row, const QString& text) {
    QTableView* grid = screen.grid();
    // Enter opens the editor on the current cell, so the tariff cell has to be made current first.
    grid->setCurrentIndex(grid->model()->index(row, kPrice));
    QTest::keyClick(grid, Qt::Key_Return);
    QLineEdit* editor = nullptr;  // editors closed before go later: take the one shown
    for (QLineEdit* open : grid->viewport()->findChildren<QLineEdit*>())
      if (open->isVisible()) editor = open;
    // This stops the helper but not the test that called it, which runs on with the failure
    // recorded.
    ASSERT_TRUE(editor) << "no editor opened";
    // The editor opens with the present price in it; selecting it makes the typed text replace it
    // instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits on the next turn
  }
  int postsTo(const QString& path) {
    return static_cast<int>(server.received("POST", path).size());
  }

  // Built on the fixture's client, so its requests go to the loopback server, and held by pointer
  // so that TearDown can end it after the widgets.
  std::unique_ptr<ChargemasterNotifier> prices = std::make_unique<ChargemasterNotifier>(
      std::make_shared<ChargemasterRepository>(channel().client));
};

TEST_F(ChargemasterScreenTest, TheGridShowsEachItemAndFiltersItAsTyped) {
  ChargemasterScreen& screen = *showScreen();
  EXPECT_FALSE(screen.showsProgress());
  ASSERT_EQ(screen.grid()->model()->rowCount(), 3);
  // Numbers are grouped for display, so id 1024 reads 1,024.
  EXPECT_EQ(column(screen, 0), (QStringList{u"1,024"_s, u"2"_s, u"3"_s}));
  EXPECT_EQ(cell(screen, 0, 2), u"أشعة صدر"_s);
  // "cost" wins even at 0; a modality stands in for the category.
  EXPECT_EQ(column(screen, 3), (QStringList{u"X-Ray"_s, u"General"_s, u"Imaging"_s}));
  EXPECT_EQ(column(screen, kPrice), (QStringList{u"0.00 YER"_s, u"0.00 YER"_s, u"2,500.50 YER"_s}));
  const QModelIndex tariff = screen.grid()->model()->index(2, kPrice);
  const QFont font = tariff.data(Qt::FontRole).value<QFont>();
  EXPECT_TRUE(font.bold());
  EXPECT_EQ(font.family(), figuresFont().family());
  EXPECT_EQ(tariff.data(Qt::ForegroundRole).value<QColor>(), QColor(0x16, 0xC6, 0x0C));
  // The tariff can be edited in place; the name beside it cannot.
  EXPECT_TRUE(tariff.flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(screen.grid()->model()->index(2, 1).flags() & Qt::ItemIsEditable);

  QHeaderView* header = screen.grid()->horizontalHeader();
  const int widths[] = {80, 260, 220, 140, 150};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(header->sectionSize(c), widths[c]) << c;
  EXPECT_EQ(screen.grid()->model()->headerData(kPrice, Qt::Horizontal).toString(),
            u"Tariff (YER)"_s);

  // The search: names and categories in any case, the Arabic name as it is.
  QTest::keyClicks(screen.searchField(), u" Xray "_s);
  // The blanks around the typed text do not count. Row 2 stays out because its Arabic name is
  // compared with its case, and XRAY is not Xray; the modality X-Ray differs by its hyphen.
  EXPECT_EQ(column(screen, 1), QStringList{u"Chest XRAY"_s});
  screen.searchField()->clear();
  EXPECT_EQ(screen.grid()->model()->rowCount(), 3);

  // The filter row, once loaded: a tariff is found as typed, without its groups.
  QLineEdit* tariffFilter = screen.filterHeader()->filterField(kPrice);
  ASSERT_TRUE(tariffFilter);
  QTest::keyClicks(tariffFilter, u"2500"_s);
  // The cell shows 2,500.50 YER, yet 2500 finds it, so the filter compares without the grouping
  // comma.
  EXPECT_EQ(column(screen, 1), QStringList{u"Ultrasound"_s});
}

TEST_F(ChargemasterScreenTest, AnotherCatalogLoadsAndEmptiesTheSearch) {
  server.on("GET", u"/api/catalog/labs/"_s, Reply::success(ServerJson::parse(R"([
    {"id": 11, "name": "Complete blood count", "category": "Hematology", "price": 2500}])")));
  server.on("GET", u"/api/catalog/radiology/"_s, Reply::success(ServerJson::parse(R"([
    {"id": 21, "name": "Brain CT", "modality": "CT", "price": 35000}])")));
  ChargemasterScreen& screen = *showScreen();
  QTest::mouseClick(screen.chip(u"lab"_s), Qt::LeftButton);
  // The chip starts a load and returns, so the test waits for the new catalog's first row.
  ASSERT_TRUE(test::waitUntil([&] { return cell(screen, 0, 1) == u"Complete blood count"_s; }));
  // Puts something in the search, so the next change of catalog has a text to empty.
  QTest::keyClicks(screen.searchField(), u"blood"_s);

  QTest::mouseClick(screen.chip(u"radiology"_s), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return cell(screen, 0, 1) == u"Brain CT"_s; }));
  EXPECT_EQ(server.received("GET", u"/api/catalog/radiology/"_s).size(), 1);
  // Checked in the field and in the state, since either one left behind would filter the new
  // catalog by the old text.
  EXPECT_TRUE(screen.searchField()->text().isEmpty());
  EXPECT_TRUE(prices->state().searchQuery.isEmpty());
  EXPECT_TRUE(screen.chip(u"radiology"_s)->isChecked());
  EXPECT_FALSE(screen.chip(u"lab"_s)->isChecked());

  // The chosen chip pressed again stays chosen and loads nothing.
  QTest::mouseClick(screen.chip(u"radiology"_s), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen.chip(u"radiology"_s)->isChecked());
  // The count is still 1, so the second press sent no request.
  EXPECT_EQ(server.received("GET", u"/api/catalog/radiology/"_s).size(), 1);
  EXPECT_FALSE(screen.chip(u"package"_s));  // six chips, no packages
}

TEST_F(ChargemasterScreenTest, ATypedTariffIsSentWithTwoDecimalsAndATypoNever) {
  ChargemasterScreen& screen = *showScreen();
  // Row index 1 holds the item with id 2, and the path has to carry the id, not the row.
  server.on("POST", u"/api/chargemaster/update/procedure/2/"_s,
            Reply::success({{"id", 2}, {"new_price", "1500.00"}}));
  typePrice(screen, 1, u"1500"_s);
  ASSERT_TRUE(test::waitUntil([&] { return cell(screen, 1, kPrice) == u"1,500.00 YER"_s; }));
  EXPECT_EQ(server.received("POST", u"/api/chargemaster/update/procedure/2/"_s).last().json(),
            (ServerJson{{"new_price", "1500.00"}}));
  // The neighbours keep their prices: one edit changes one row.
  EXPECT_EQ(cell(screen, 0, kPrice), u"0.00 YER"_s);
  EXPECT_EQ(cell(screen, 2, kPrice), u"2,500.50 YER"_s);
  EXPECT_EQ(screen.grid()->currentIndex().row(), 2);  // Enter moved one row down
  // The message repeats the new_price text of the reply, which is why it has no grouping comma
  // here although the cell does.
  EXPECT_EQ(messages->texts(), QStringList{u"Price updated to 1500.00 YER"_s});
  EXPECT_EQ(messages->last().background, successMessageColor());

  // Grouped digits read as the number they group.
  server.on("POST", u"/api/chargemaster/update/procedure/3/"_s,
            Reply::success({{"id", 3}, {"new_price", "1500.00"}}));
  // Row index 2 is the item with id 3; the comma is dropped, so 1,500 is sent as 1500.00.
  typePrice(screen, 2, u"1,500"_s);
  ASSERT_TRUE(
      test::waitUntil([&] { return postsTo(u"/api/chargemaster/update/procedure/3/"_s) == 1; }));
  EXPECT_EQ(server.received("POST", u"/api/chargemaster/update/procedure/3/"_s).last().json(),
            (ServerJson{{"new_price", "1500.00"}}));
  ASSERT_TRUE(test::waitUntil([&] { return cell(screen, 2, kPrice) == u"1,500.00 YER"_s; }));

  // A typo or a negative tariff is refused in the cell: nothing is sent.
  const std::pair<QString, QString> typos[] = {
      {u"-5"_s, u"A tariff cannot be below 0: it stays 0.00 YER."_s},
      {u"15OO"_s, u"\"15OO\" is not a price: the tariff stays 0.00 YER."_s},
  };
  // Forgets the valid edits above, so the empty list at the end speaks for the typos alone.
  server.clearReceived();
  for (const auto& [typed, why] : typos) {
    SCOPED_TRACE(typed.toStdString());
    // Cleared on each round, because the comparison below expects exactly one text.
    messages->clear();
    typePrice(screen, 0, typed);
    EXPECT_EQ(messages->texts(), QStringList{why});
    // A refusal has a colour of its own, neither that of a success nor that of a server error.
    EXPECT_NE(messages->last().background, successMessageColor());
    EXPECT_NE(messages->last().background, errorMessageColor());
    EXPECT_EQ(cell(screen, 0, kPrice), u"0.00 YER"_s);
  }
  // One more turn of the event loop before the check that nothing was sent.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(ChargemasterScreenTest, TheDownloadActionOpensTheCatalogsSpreadsheet) {
  // Has to exist before the click: it records the address that would otherwise be opened.
  test::ScopedPrintThroughServer print(server.baseUrl(), channel().client);
  server.on("GET", u"/api/chargemaster/export-csv/"_s, Reply::text(200, "id,name\r\n", "text/csv"));
  ChargemasterScreen& screen = *showScreen();
  QTest::mouseClick(screen.exportButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !print.opened().isEmpty(); }));
  // No chip was pressed, so the address names the catalog the screen starts with.
  EXPECT_EQ(print.opened(),
            QStringList{serverWebBase() + u"/api/chargemaster/export-csv/?catalog=procedure"_s});
}

TEST_F(ChargemasterScreenTest, AnErrorShowsOnceInRedAndKeepsTheGrid) {
  ChargemasterScreen& screen = *showScreen();
  // Replaces the good reply after the first load, so there is a filled grid for the failure to
  // keep.
  server.on("GET", u"/api/catalog/procedures/"_s, Reply::error(503, u"Catalog offline."_s));
  test::await(prices->loadCatalog());
  QCoreApplication::processEvents();
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_FALSE(prices->state().error);  // cleared once shown
  EXPECT_EQ(screen.grid()->model()->rowCount(), 3);
  // Typing changes the state once more; an error still held there would be shown a second time.
  QTest::keyClicks(screen.searchField(), u"x"_s);
  EXPECT_EQ(messages->shown.size(), 1u);
}

TEST_F(ChargemasterScreenTest, TheBulkSheetSendsItsFieldsAndTheGridReloads) {
  ChargemasterScreen& screen = *showScreen();
  const QString bulkPath = u"/api/chargemaster/bulk-adjust/"_s;
  server.on("POST", bulkPath, Reply::success({{"affected_count", 12}}));
  // Clicks the button and returns the sheet that is then open, or null when there is none.
  const auto openBulk = [&] {
    QTest::mouseClick(screen.bulkAdjustButton(), Qt::LeftButton);
    return openSheet<BulkTariffAdjustSheet>();
  };

  BulkTariffAdjustSheet* sheet = openBulk();
  ASSERT_TRUE(sheet);
  // The new catalog is served while the sheet is open, so the price of 100 can reach the grid only
  // through a reload.
  server.on("GET", u"/api/catalog/procedures/"_s, Reply::success(ServerJson::parse(R"([
    {"id": 1024, "name": "Chest XRAY", "cost": 100}])")));
  QTest::mouseClick(sheet->executeButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return cell(screen, 0, kPrice) == u"100.00 YER"_s; }));
  // No field was touched, so these are the sheet's defaults: ten percent up, rounded to the
  // nearest 100.
  EXPECT_EQ(server.received("POST", bulkPath).last().json(),
            (ServerJson{{"item_type", "procedure"},
                        {"adjustment_mode", "percentage"},
                        {"adjustment_value", "10.0"},
                        {"rounding_rule", "nearest_100"}}));
  EXPECT_FALSE(openSheet<BulkTariffAdjustSheet>());
  EXPECT_EQ(screen.grid()->model()->rowCount(), 1);
  // A single message, although the reload changed the state again after it was shown.
  EXPECT_EQ(messages->texts(), QStringList{u"Bulk adjustment applied to 12 items!"_s});

  sheet = openBulk();
  ASSERT_TRUE(sheet);
  // The choices are picked by their English labels, which is why SetUp fixes the language.
  sheet->modeField()->setCurrentIndex(
      sheet->modeField()->findText(u"Flat Numerical Shift (YER)"_s));
  sheet->roundingField()->setCurrentIndex(
      sheet->roundingField()->findText(u"Exact Decimal Value (0.00)"_s));
  sheet->valueField()->selectAll();
  QTest::keyClicks(sheet->valueField(), u"-5"_s);
  QTest::mouseClick(sheet->executeButton(), Qt::LeftButton);
  // Waits for the second POST, so that last() below is this one and not the default adjustment.
  ASSERT_TRUE(test::waitUntil([&] { return server.received("POST", bulkPath).size() == 2; }));
  const ServerJson flat = server.received("POST", bulkPath).last().json();
  EXPECT_EQ(flat["adjustment_mode"], "flat");
  // A shift may be negative, unlike a tariff; the whole number goes out with one decimal, -5 as
  // -5.0.
  EXPECT_EQ(flat["adjustment_value"], "-5.0");
  EXPECT_EQ(flat["rounding_rule"], "exact");

  // Letters keep the sheet open and send nothing.
  ASSERT_TRUE(test::waitUntil([&] { return !prices->state().isLoading; }));
  sheet = openBulk();
  ASSERT_TRUE(sheet);
  sheet->valueField()->selectAll();
  QTest::keyClicks(sheet->valueField(), u"ten"_s);
  QTest::mouseClick(sheet->executeButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  // The same sheet is still open, not a new one.
  EXPECT_EQ(openSheet<BulkTariffAdjustSheet>(), sheet);
  EXPECT_EQ(server.received("POST", bulkPath).size(), 2);
}

}  // namespace
}  // namespace hc
