// The supplier's procurement grid driven as a user would: the orders the
// server sends, the filter row, the actions of open and fulfilled orders, the
// purchase-order message, and screenshots in both languages.

#include "features/partners/ui/supplier_procurement_screen.h"

#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/partners_area.h"
#include "features/partners/partners_fixture.h"
#include "features/partners/state/purchase_order_message.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/column_filter_header.h"
#include "support/await.h"
#include "support/fake_url_launcher.h"
#include "support/recording_message_bar.h"
#include "support/screenshot_look.h"
#include "support/test_output.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QUrlQuery>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// Each order covers a different shape of data. Order 31 is complete, with its total as a string;
// order 32 uses the other keys, clinic_name, phone and created_at, and a status of "Completed";
// order 33 has only an id and a number, so its cells show the fallbacks. Row numbers in the tests
// follow this order until a filter is set.
Json sampleOrders() {
  return Json::array({
      Json{{"id", 31},
           {"po_number", "PO-2024-031"},
           {"buyer_name", "Al-Thawra Hospital"},
           {"buyer_phone", "+967 777-123-456"},
           {"status", "pending"},
           {"date", "2024-05-01T10:00:00"},
           {"total_estimated_cost", "125000.6"},
           {"items", Json::array({Json{{"id", 1}}, Json{{"id", 2}}, Json{{"id", 3}}})}},
      Json{{"id", 32},
           {"po_number", "PO-2024-032"},
           {"clinic_name", "Al-Amal Clinic"},
           {"phone", "733000111"},
           {"status", "Completed"},
           {"created_at", "2024-04-28"},
           {"total_estimated_cost", 9.6},
           {"items", Json::array({Json{{"id", 4}}})}},
      // No buyer named, no date, no status, no lines.
      Json{{"id", 33}, {"po_number", "PO-2024-033"}},
  });
}

class SupplierProcurementScreenTest : public test::PartnersFixture {
 protected:
  // The replies must be in place before a screen exists, because the screen starts its first load
  // without being told to. A test that needs other orders replaces the dashboard's reply before it
  // calls showScreen().
  SupplierProcurementScreenTest() {
    loadAppFonts();
    loadMaterialIconFont();
    server.on("GET", "/api/partners/supplier/dashboard/",
              Reply::success({{"pending_purchase_orders", sampleOrders()}}));
    server.on("GET", "/api/partners/drugs/claim-catalog/", Reply::success(Json::array()));
  }

  // The screen, shown, once its first load has brought the orders.
  std::unique_ptr<SupplierProcurementScreen> showScreen(std::size_t orders = 3) {
    // Shares the fixture's notifier with the screen, so the tests can follow the load through its
    // state.
    auto screen = std::make_unique<SupplierProcurementScreen>(router, notifier.get());
    screen->resize(1200, 640);
    screen->show();
    // The count must match the orders the server was set up to send, three by default, and loading
    // must be over. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(waitUntil([&] {
      return notifier->state().pendingPurchaseOrders.size() == orders &&
             !notifier->state().isLoading;
    }));
    return screen;
  }

  // Reads the text through the table's own model, so the row is the one on view. Once a filter is
  // set, row 0 is the first match and not the first order sent.
  static QString cell(SupplierProcurementScreen& s, int row, int column) {
    return s.table()->model()->index(row, column).data().toString();
  }
  // The object name of the page now in front, which tells whether the empty text has taken the
  // place of the table.
  static QString shownBody(SupplierProcurementScreen& s) {
    return s.findChild<QStackedWidget*>()->currentWidget()->objectName();
  }

  Router router{appRouterConfig({{true, u"SUPPLIER"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
  test::ScopedUrlLauncher launcher;
};

TEST_F(SupplierProcurementScreenTest, WithoutOrdersTheEmptyTextShows) {
  // An object without the pending_purchase_orders key has to count as no orders, just like an
  // empty list.
  server.on("GET", "/api/partners/supplier/dashboard/", Reply::success(Json::object()));
  auto screen = showScreen(0);
  EXPECT_EQ(screen->findChild<QLabel*>(u"procurementEmpty"_s)->text(),
            u"No purchase orders recorded."_s);
  EXPECT_EQ(shownBody(*screen), u"procurementEmpty"_s);
}

TEST_F(SupplierProcurementScreenTest, RowsShowEachOrderAndItsActions) {
  auto screen = showScreen();
  EXPECT_EQ(screen->findChild<QLabel*>(u"procurementTitle"_s)->text(), u"B2B Procurement Orders"_s);
  ASSERT_EQ(screen->table()->model()->rowCount(), 3);
  // Collects the titles from the model in column order, so a column that is moved, added or
  // renamed fails in a single comparison.
  const QStringList titles = [&] {
    QStringList t;
    for (int c = 0; c < SupplierProcurementScreen::columnCount; ++c)
      t << screen->table()->model()->headerData(c, Qt::Horizontal).toString();
    return t;
  }();
  EXPECT_EQ(titles, (QStringList{u"PO Number"_s, u"Clinic / Hospital"_s, u"Total Cost"_s,
                                 u"Date Issued"_s, u"Status"_s, u"Actions"_s}));
  EXPECT_EQ(screen->table()->columnWidth(SupplierProcurementScreen::buyerName), 220);

  using C = SupplierProcurementScreen;
  // Amounts and dates kept whole inside a line of either direction.
  EXPECT_EQ(cell(*screen, 0, C::totalCost), u"\u2066125,001 YER\u2069"_s);
  // U+2066 and U+2069 open and close a left-to-right isolate, which keeps digits and currency in
  // order inside Arabic text. The time of day is dropped. The total above, "125000.6", is rounded
  // to 125,001 and grouped.
  EXPECT_EQ(cell(*screen, 0, C::dateIssued), u"\u20662024-05-01\u2069"_s);
  EXPECT_EQ(cell(*screen, 0, C::status), u"Pending"_s);
  EXPECT_EQ(cell(*screen, 1, C::buyerName), u"Al-Amal Clinic"_s);
  // 9.6 is rounded up to 10, the same result the order cards give.
  EXPECT_EQ(cell(*screen, 1, C::totalCost), u"\u206610 YER\u2069"_s);
  EXPECT_EQ(cell(*screen, 1, C::status), u"Fulfilled"_s) << "\"Completed\" in capitals";
  EXPECT_EQ(cell(*screen, 2, C::buyerName), u"Facility / Buyer"_s);
  // A missing date leaves the cell truly empty, without even the pair of isolate marks.
  EXPECT_EQ(cell(*screen, 2, C::dateIssued), QString());
  EXPECT_EQ(cell(*screen, 2, C::status), u"Pending"_s) << "no status is a draft";

  // Rows 0 and 2 are the open orders, one with the status "pending" and one with none at all; both
  // must offer the same two actions.
  for (int row : {0, 2}) {
    QWidget* actions = screen->actionsCell(row);
    ASSERT_NE(actions, nullptr);
    EXPECT_NE(actions->findChild<QToolButton*>(u"shareOrderButton"_s), nullptr);
    EXPECT_EQ(actions->findChild<QPushButton*>(u"fulfillOrderButton"_s)->text(), u"Fulfill"_s);
  }
  // A fulfilled order keeps only its mark. Searching without a name proves that no button of
  // either kind is left in the cell.
  QWidget* done = screen->actionsCell(1);
  EXPECT_EQ(done->findChild<QLabel*>(u"fulfilledMark"_s)->text(), u"✅ Fulfilled"_s);
  EXPECT_EQ(done->findChild<QPushButton*>(), nullptr);
  EXPECT_EQ(done->findChild<QToolButton*>(), nullptr);
}

// Building widgets for each of 2,000 orders would be costly, so the table holds action cells only
// around the visible rows. The test follows cells as they are made, given up and kept through a
// scroll.
TEST_F(SupplierProcurementScreenTest, OnlyTheRowsNearTheViewHoldActionCells) {
  Json orders = Json::array();
  for (int i = 1; i <= 2'000; ++i)
    orders.push_back(Json{{"id", i}, {"po_number", "PO-" + std::to_string(i)}});
  server.on("GET", "/api/partners/supplier/dashboard/",
            Reply::success({{"pending_purchase_orders", orders}}));
  auto screen = showScreen(2'000);
  // Lets pending layout and paint work run, so that the cells for the first view exist before they
  // are counted.
  QApplication::processEvents();
  // Counts the cells that exist as widgets under the table, whichever rows they belong to, so
  // cells that were never released would show up here as well.
  const auto built = [&] {
    return screen->table()->findChildren<QWidget*>(u"procurementActions"_s).size();
  };
  EXPECT_NE(screen->actionsCell(0), nullptr);
  EXPECT_EQ(screen->actionsCell(1'999), nullptr);
  // A loose upper limit: far more rows than fit in a window 640 pixels high, yet far below the
  // 2,000 orders.
  EXPECT_LT(built(), 100);

  // Scrolled to the end: the last rows get theirs, the first give theirs up;
  // a row's button that holds the focus keeps its cell.
  auto* focused = screen->actionsCell(0)->findChild<QPushButton*>(u"fulfillOrderButton"_s);
  // The focus has to be set before the scroll, because it is what exempts row 0 from losing its
  // cell.
  focused->setFocus();
  screen->table()->scrollToBottom();
  QApplication::processEvents();
  ASSERT_NE(screen->actionsCell(1'999), nullptr);
  // Ids start at 1 and rows at 0, so row 1,999 must carry order 2,000. This catches a cell that
  // was built for one row and shown on another.
  EXPECT_EQ(screen->actionsCell(1'999)->findChild<QPushButton*>()->property("orderId").toLongLong(),
            2'000);
  // Comparing pointers shows that it is the same cell, not a new one built for the row. Row 1, its
  // unfocused neighbour, has lost its cell, so focus made the difference.
  EXPECT_EQ(screen->actionsCell(0), focused->parentWidget());
  EXPECT_EQ(screen->actionsCell(1), nullptr);
  EXPECT_LT(built(), 100);
  // The key goes to a button that is scrolled out of view and must still act on order 1. Only the
  // arrival of the request is checked, not its outcome.
  QTest::keyClick(focused, Qt::Key_Space);
  EXPECT_TRUE(waitUntil(
      [&] { return !server.received("POST", "/api/partners/supplier/po/1/fulfill/").isEmpty(); }));
}

TEST_F(SupplierProcurementScreenTest, FilterRowNarrowsTheRowsAndKeepsTheirActions) {
  auto screen = showScreen();
  ColumnFilterHeader* header = screen->filterHeader();
  // The actions column holds widgets and no text to search, so it has no field, and callers must
  // expect null for it.
  EXPECT_EQ(header->filterField(SupplierProcurementScreen::actions), nullptr);
  QLineEdit* buyer = header->filterField(SupplierProcurementScreen::buyerName);
  ASSERT_NE(buyer, nullptr);
  EXPECT_TRUE(buyer->isVisible());

  buyer->setFocus();
  // Lower-case "amal" finds "Al-Amal Clinic", so matching ignores case and looks inside the text.
  QTest::keyClicks(buyer, u"amal"_s);
  ASSERT_EQ(screen->table()->model()->rowCount(), 1);
  EXPECT_EQ(cell(*screen, 0, SupplierProcurementScreen::poNumber), u"PO-2024-032"_s);

  // An amount is found as typed, without its group separators.
  header->filterField(SupplierProcurementScreen::totalCost)->setText(u"125001"_s);
  // Both fields apply at once: "amal" leaves only order 32, whose total does not contain 125001,
  // so nothing remains. With the buyer cleared, the amount alone finds order 31, shown as 125,001.
  EXPECT_EQ(screen->table()->model()->rowCount(), 0) << "Al-Amal's total is 10";
  buyer->clear();
  ASSERT_EQ(screen->table()->model()->rowCount(), 1);
  EXPECT_EQ(cell(*screen, 0, SupplierProcurementScreen::poNumber), u"PO-2024-031"_s);
  // Goes back to the buyer filter alone, so the status check below starts from one matching row.
  header->filterField(SupplierProcurementScreen::totalCost)->clear();
  QTest::keyClicks(buyer, u"amal"_s);

  // "pend" fits orders 31 and 33, but the buyer field still asks for "amal", which only the
  // fulfilled order 32 meets.
  header->filterField(SupplierProcurementScreen::status)->setText(u"pend"_s);
  EXPECT_EQ(screen->table()->model()->rowCount(), 0) << "every field must match";

  // The status filter stays set, so the two pending orders return as rows 0 and 1. Their action
  // cells have to follow the new row numbers, although order 33 stood in row 2 before.
  buyer->clear();
  ASSERT_EQ(screen->table()->model()->rowCount(), 2);
  for (int row : {0, 1}) {
    ASSERT_NE(screen->actionsCell(row), nullptr) << "rows that come back bring their actions";
    EXPECT_NE(screen->actionsCell(row)->findChild<QPushButton*>(u"fulfillOrderButton"_s), nullptr);
  }
}

TEST_F(SupplierProcurementScreenTest, FulfilIsDisabledWhileItRunsAndConfirmsInGreen) {
  auto screen = showScreen();
  // The delay keeps the request open long enough for the checks on the disabled button and the
  // second press.
  server.once("POST", "/api/partners/supplier/po/31/fulfill/",
              Reply::success(Json::object()).after(300ms));
  auto* fulfil = screen->actionsCell(0)->findChild<QPushButton*>(u"fulfillOrderButton"_s);
  fulfil->click();
  EXPECT_FALSE(fulfil->isEnabled());
  fulfil->click();  // a second press while it runs sends nothing more

  ASSERT_TRUE(waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(server.received("POST", "/api/partners/supplier/po/31/fulfill/").size(), 1);
  EXPECT_EQ(messages->last().text, u"Order Fulfilled & Inventory Synced!"_s);
  EXPECT_EQ(messages->last().background, successMessageColor());
  // The message can appear while the orders are still being reloaded, so the test waits for the
  // load to end before it looks for the button. The dashboard's reply has not changed and order 31
  // is still pending, which is why an enabled button comes back.
  ASSERT_TRUE(waitUntil([&] { return !notifier->state().isLoading; }));
  auto* again = screen->actionsCell(0)->findChild<QPushButton*>(u"fulfillOrderButton"_s);
  EXPECT_TRUE(again->isEnabled());

  // A refusal shows the server's reason in red.
  messages->clear();
  // Applies to the next POST only. The text of the 400 reply must reach the user unchanged.
  server.once("POST", "/api/partners/supplier/po/31/fulfill/",
              Reply::error(400, u"Already fulfilled"_s));
  again->click();
  ASSERT_TRUE(waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last(), errorMessage(u"Already fulfilled"_s));

  // Offline, the fulfilment waits in the outbox and says so, not "fulfilled".
  messages->clear();
  setOffline(true);
  // The button is fetched anew, since the cell may have been rebuilt after the refusal.
  screen->actionsCell(0)->findChild<QPushButton*>(u"fulfillOrderButton"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last(), successMessage(write_texts::queued.en));
  // Exactly one write is stored, so the earlier fulfilments, which reached the server, left
  // nothing in the outbox.
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes.front().priority, 100);
}

TEST_F(SupplierProcurementScreenTest, ShareSendsTheOrderToTheBuyersChat) {
  auto screen = showScreen();
  screen->actionsCell(0)->findChild<QToolButton*>(u"shareOrderButton"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  const QUrl link(launcher->opened.front());
  EXPECT_TRUE(link.path().endsWith(u"/+967777123456"_s)) << link.toString().toStdString();
  const QString text = QUrlQuery(link).queryItemValue(u"text"_s, QUrl::FullyDecoded);
  EXPECT_EQ(text, purchaseOrderMessageText(u"Al-Thawra Hospital"_s, 3, u"PO-2024-031"_s));

  // An order without lines says 0; one without a buyer names it in the
  // message's own language, whatever the interface speaks.
  launcher->opened.clear();
  // Row 2 is order 33, which also has no phone, so the link must open without a number.
  screen->actionsCell(2)->findChild<QToolButton*>(u"shareOrderButton"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  const QString unnamed =
      QUrlQuery(QUrl(launcher->opened.front())).queryItemValue(u"text"_s, QUrl::FullyDecoded);
  EXPECT_TRUE(unnamed.contains(u"*عدد الأصناف:* 0\n"_s)) << unnamed.toStdString();
  // The grid shows "Facility / Buyer" for this same order in English; the message uses its own
  // Arabic wording instead.
  EXPECT_TRUE(unnamed.contains(u"*طالب التوريد:* المنشأة / الجهة المشترية\n"_s))
      << unnamed.toStdString();
}

// The route opens the grid through the registry the area fills, with the
// workspace's shared notifier, which goes once the screen is gone.
TEST_F(SupplierProcurementScreenTest, RouteOpensTheGridThroughTheScreenRegistry) {
  // The workspace makes its notifier from the service locator. Handing it the fixture's repository
  // sends its requests to the fake server.
  serviceLocator().registerLazySingleton<PartnerRepository>([r = repository] { return r; });
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  // Has to run before the navigation below, as the host finds the screen for a route in this
  // registry.
  registerPartners(FeatureRegistries{screens, dialogs, figures});
  {
    // Lives in a scope of its own, so that the host and its page are gone before the shared
    // notifier is checked again.
    NavigatorHost host(router, screens);
    host.resize(1200, 700);
    host.show();
    router.go(u"/supplier/procurement"_s);
    // The cast gives null for a page of another type, so the check below also proves that the
    // route led to this screen.
    auto* screen = qobject_cast<SupplierProcurementScreen*>(host.currentPageWidget());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->table()->model()->rowCount() == 3; }));
    EXPECT_NE(partnerPortal().peek(), nullptr);
  }
  // Objects handed to deleteLater() wait for the event loop, which is not running between these
  // lines. Sending the deferred deletes by hand lets the page, and with it the hold on the
  // notifier, go now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(waitUntil([] { return partnerPortal().peek() == nullptr; }));
  // The locator is shared by the whole process, so the repository registered above must not stay
  // behind for the next test.
  serviceLocator().clear();
}

TEST(PurchaseOrderMessage, HasEachValueOnItsOwnLineAndEndsWithTheEdition) {
  const QString text = purchaseOrderMessageText(u"Al-Thawra Hospital"_s, 3, u"PO-31"_s);
  const QStringList lines = text.split(u'\n');
  // Nine lines of text, each closed by a line break, split into ten parts, the last of them empty.
  // The test must stop on another count, because the indexes below go up to 9.
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines[0], u"مرحباً *Supplier Dashboard* 🏢"_s);
  EXPECT_EQ(lines[3], u"🏥 *طالب التوريد:* Al-Thawra Hospital"_s);
  EXPECT_EQ(lines[4], u"📄 *رقم الطلب:* PO-31"_s);
  EXPECT_EQ(lines[5], u"📦 *عدد الأصناف:* 3"_s);
  EXPECT_EQ(lines[8], editionTitleLine() + u" 🇾🇪"_s);
  EXPECT_EQ(lines[9], QString()) << "ends with a line break";
}

TEST(ProcurementDate, ShowsTheLocalDateOfAZonedInstant) {
  // The expected day is worked out in the machine's own time zone, so the test holds wherever it
  // runs. At UTC+3, 23:30 UTC on 1 May is 02:30 on 2 May, giving 2024-05-02; at UTC it stays
  // 2024-05-01.
  const QDate localOfUtcLate =
      QDateTime(QDate(2024, 5, 1), QTime(23, 30), QTimeZone::utc()).toLocalTime().date();
  // Text without a zone keeps its written day. The three zoned entries are the same instant, or a
  // fraction of a second apart: 01:30 at +02:00 on 2 May is 23:30 UTC on 1 May. Text that is no
  // date is cut at its first capital T, so "not a dateTtime" gives "not a date".
  const std::pair<QString, QString> cases[] = {
      {u""_s, u""_s},
      {u"2024-04-28"_s, u"2024-04-28"_s},
      {u"2024-05-01T10:00:00"_s, u"2024-05-01"_s},
      {u"2024-05-01T23:30:00Z"_s, localOfUtcLate.toString(u"yyyy-MM-dd"_s)},
      {u"2024-05-01T23:30:00.123456Z"_s, localOfUtcLate.toString(u"yyyy-MM-dd"_s)},
      {u"2024-05-02T01:30:00+02:00"_s, localOfUtcLate.toString(u"yyyy-MM-dd"_s)},
      {u"not a dateTtime"_s, u"not a date"_s},
  };
  for (const auto& [given, shown] : cases) {
    SCOPED_TRACE(given.toStdString());
    EXPECT_EQ(procurementDateText(given), shown);
  }
}

TEST_F(SupplierProcurementScreenTest, ScreenshotsInBothLanguages) {
  test::ScreenshotLook look;
  // English comes last, so the shared language setting is left in English when the test ends.
  for (const char* language : {"ar", "en"}) {
    // The language is set before the screen is built, so its texts are made in that language from
    // the start.
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    auto screen = showScreen();
    // Each sample number contains "PO", so the picture shows a filled filter field with all three
    // rows still in place.
    screen->filterHeader()->filterField(SupplierProcurementScreen::poNumber)->setText(u"PO"_s);
    QCoreApplication::processEvents();
    const QString path = test::saveScreenshot(
        *screen, u"partners"_s, u"supplier_procurement_%1"_s.arg(QLatin1String(language)));
    EXPECT_TRUE(QFile::exists(path));
    // Checks one translated cell, so a picture saved in the wrong language fails the test instead
    // of passing unseen.
    EXPECT_EQ(cell(*screen, 0, SupplierProcurementScreen::status),
              QLatin1String(language) == u"ar" ? u"بانتظار التوريد"_s : u"Pending"_s);
  }
}

}  // namespace
}  // namespace hc
