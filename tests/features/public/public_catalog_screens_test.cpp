// The public catalogue lists as anyone drives them: signed out, in both
// languages, paging by scrolling, the empty pages, the pharmacy's and the
// supplier's row actions, and the rows kept for the next visit.

#include "features/public/ui/public_catalog_list_screen.h"
#include "public_screens_fixture.h"

#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/separated_list_view.h"
#include "support/await.h"
#include "support/test_output.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::ReceivedRequest;
using test::Reply;
using test::ServerJson;
using test::waitUntil;

// The English and Arabic names differ, so a check on a row's title also shows which of the two was
// put first. rowsFrom(1, 3) gives "Test 1" to "Test 3".
ServerJson rowsFrom(int first, int count) {
  ServerJson rows = ServerJson::array();
  for (int i = 0; i < count; ++i)
    rows.push_back({{"id", first + i},
                    {"name", "Test " + std::to_string(first + i)},
                    {"name_ar", "فحص " + std::to_string(first + i)},
                    {"description", "A laboratory test."}});
  return rows;
}

// Wraps the rows as the data of one catalogue reply; with `more` false, scrolling has no further
// page to ask for.
ServerJson page(ServerJson rows, bool more) {
  return {{"results", std::move(rows)}, {"has_more", more}};
}

class PublicCatalogScreensTest : public test::PublicScreensTest {
 protected:
  // The list may be the page widget itself or sit somewhere inside it, so both are tried. The
  // result is null when there is no page or no list in it.
  PublicCatalogListScreen* list(QWidget* page) {
    auto* screen = qobject_cast<PublicCatalogListScreen*>(page);
    if (!screen && page) screen = page->findChild<PublicCatalogListScreen*>();
    return screen;
  }

  // Returns once the list has left its loading page, so callers can read rows or the empty text at
  // once. A function that returns a value cannot use ASSERT, so a missing screen is only reported
  // here and each caller checks for null before going on.
  PublicCatalogListScreen* openList(const QString& location) {
    PublicCatalogListScreen* screen = list(open(location));
    EXPECT_NE(screen, nullptr) << location.toStdString();
    if (screen) {
      EXPECT_TRUE(waitUntil([&] { return screen->shownPage() != u"loading"_s; }));
    }
    return screen;
  }

  // Collects the text of each label with this object name below `root`, and gives an empty list
  // when there is none.
  QStringList texts(QWidget* root, const QString& objectName) {
    QStringList found;
    for (QLabel* label : root->findChildren<QLabel*>(objectName)) found << label->text();
    return found;
  }
};

TEST_F(PublicCatalogScreensTest, LabsOpenSignedOutWithTheirTitleAndHintInArabic) {
  setLanguage("ar");
  server.on("GET", u"/api/catalog/labs/"_s, Reply::success(page(rowsFrom(1, 3), false)));
  PublicCatalogListScreen* screen = openList(u"/public/labs"_s);
  ASSERT_NE(screen, nullptr) << "no sign-in asked";
  EXPECT_EQ(router->currentPage().state.path, u"/public/labs"_s);
  EXPECT_EQ(screen->findChild<QLabel*>(u"publicCatalogTitle"_s)->text(), u"دليل المختبرات"_s);
  // The hint is expected in English although the language is Arabic and the title above is
  // translated.
  EXPECT_EQ(screen->searchField()->lineEdit()->placeholderText(), u"Search Lab Tests..."_s);
  EXPECT_EQ(screen->shownPage(), u"list"_s);
  EXPECT_EQ(texts(screen, u"publicCatalogRowTitle"_s),
            (QStringList{u"Test 1"_s, u"Test 2"_s, u"Test 3"_s}))
      << "labs put the English name first in both languages";
  ASSERT_EQ(requests(u"/api/catalog/labs/"_s).size(), 1);
  EXPECT_EQ(requests(u"/api/catalog/labs/"_s)[0].queryItem(u"page"_s), u"1"_s);
}

TEST_F(PublicCatalogScreensTest, EmptyPagesSayNoRecordsAsEachCatalogueDoes) {
  for (const QString& path : {u"/api/catalog/diagnoses/"_s, u"/api/catalog/instruments/"_s,
                              u"/api/catalog/medications/"_s})
    server.on("GET", path, Reply::success(page(ServerJson::array(), false)));
  struct Case {
    const char* language;
    QString location;
    QString text;
    QString hint;  // the second line, empty when none
    bool icon;
  };
  // The catalogues differ on purpose: diagnoses say the same English text in both languages with
  // no icon, instruments translate it and add a second line, and medications have an icon but no
  // second line.
  const Case cases[] = {
      {"ar", u"/public/diagnoses"_s, u"No records found."_s, {}, false},
      {"en", u"/public/diagnoses"_s, u"No records found."_s, {}, false},
      {"ar", u"/public/instruments"_s, u"لم يتم العثور على سجلات."_s, u"حاول تعديل كلمات البحث."_s,
       true},
      {"en", u"/public/instruments"_s, u"No records found."_s,
       u"Try adjusting your search criteria."_s, true},
      {"ar", u"/public/medications"_s, u"لم يتم العثور على أدوية."_s, {}, true},
  };
  for (const Case& c : cases) {
    // Names the location and language in a failure, since the five cases share the same checks.
    SCOPED_TRACE(c.location.toStdString() + " " + c.language);
    // The language is set before the list is opened, so the page is built in it.
    setLanguage(c.language);
    PublicCatalogListScreen* screen = openList(c.location);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->shownPage(), u"empty"_s);
    EXPECT_EQ(screen->findChild<QLabel*>(u"publicCatalogEmptyText"_s)->text(), c.text);
    QLabel* hint = screen->findChild<QLabel*>(u"publicCatalogEmptyHint"_s);
    // A missing hint label counts as an empty text, which matches the cases whose `hint` is {}.
    EXPECT_EQ(hint ? hint->text() : QString(), c.hint);
    EXPECT_EQ(screen->findChild<QLabel*>(u"publicCatalogEmptyIcon"_s) != nullptr, c.icon);
  }
}

TEST_F(PublicCatalogScreensTest, ScrollingNearTheEndAsksTheNextPageOnceWithAProgressRow) {
  setLanguage("en");
  // Twelve rows a page make the list taller than the view. Page 2 is held back 300 ms so that the
  // progress row can be seen while the request is under way.
  server.on("GET", u"/api/catalog/labs/"_s, [](const ReceivedRequest& r) {
    const int number = r.queryItem(u"page"_s).toInt();
    Reply reply = Reply::success(page(rowsFrom(number * 100, 12), number < 3));
    return number == 2 ? reply.after(std::chrono::milliseconds(300)) : reply;
  });
  PublicCatalogListScreen* screen = openList(u"/public/labs"_s);
  ASSERT_NE(screen, nullptr);
  SeparatedListView* rows = screen->list();
  // The scroll range is zero until the rows are laid out, and setting a value then would be cut
  // back to 0 and scroll nothing.
  ASSERT_TRUE(waitUntil([&] { return rows->verticalScrollBar()->maximum() > 0; }));
  EXPECT_EQ(requests(u"/api/catalog/labs/"_s).size(), 1) << "nothing asked before scrolling";

  QScrollBar* bar = rows->verticalScrollBar();
  bar->setValue(bar->maximum());
  // A second, different position while page 2 is still awaited. Setting the same value again would
  // emit no change and so prove nothing about repeated scrolls.
  bar->setValue(bar->maximum() - 10);
  // Twelve rows and the progress row make 13; when page 2 arrives the progress row goes and 12 +
  // 12 leaves 24.
  EXPECT_EQ(rows->itemCount(), 13) << "one progress row below the rows";
  ASSERT_TRUE(waitUntil([&] { return rows->itemCount() == 24; }));
  ASSERT_EQ(requests(u"/api/catalog/labs/"_s).size(), 2) << "one request for repeated scrolls";
  EXPECT_EQ(requests(u"/api/catalog/labs/"_s)[1].queryItem(u"page"_s), u"2"_s);
  // A widget waiting for its deferred deletion is still found among the children, so pending
  // deletions are run before counting.
  flushDeletes();
  EXPECT_EQ(screen->findChildren<QWidget*>(u"publicCatalogMoreProgress"_s).size(), 0);
}

TEST_F(PublicCatalogScreensTest, AListShorterThanTheViewAsksNothingMore) {
  // The server says there is more, but two rows do not fill the view, so there is no scrolling to
  // ask for it.
  server.on("GET", u"/api/catalog/labs/"_s, Reply::success(page(rowsFrom(1, 2), true)));
  PublicCatalogListScreen* screen = openList(u"/public/labs"_s);
  ASSERT_NE(screen, nullptr);
  // There is no condition to wait for when nothing should happen, so a stray request gets 50 ms to
  // show itself.
  QTest::qWait(50);
  EXPECT_EQ(requests(u"/api/catalog/labs/"_s).size(), 1);
}

TEST_F(PublicCatalogScreensTest, ReopeningShowsTheRowsWithAnEmptyFieldAndAsksNothing) {
  // The searched and unsearched replies hold different drugs, so the rows shown after reopening
  // tell which search they came from.
  server.on("GET", u"/api/catalog/medications/"_s, [](const ReceivedRequest& r) {
    const bool para = r.queryItem(u"q"_s) == u"para"_s;
    return Reply::success(page(
        ServerJson::array({{{"id", para ? 31 : 32}, {"name", para ? "Paracetamol" : "Other"}}}),
        false));
  });
  PublicCatalogListScreen* screen = openList(u"/public/medications"_s);
  ASSERT_NE(screen, nullptr);
  QTest::keyClicks(screen->searchField()->lineEdit(), u"para"_s);
  // One request from opening and one for the typed text: the four key presses together cause a
  // single search.
  ASSERT_TRUE(waitUntil([&] { return requests(u"/api/catalog/medications/"_s).size() == 2; }));
  ASSERT_TRUE(waitUntil(
      [&] { return texts(screen, u"publicCatalogRowTitle"_s) == QStringList{u"Paracetamol"_s}; }));
  open(u"/public/labs"_s);
  server.on("GET", u"/api/catalog/labs/"_s, Reply::success(page(ServerJson::array(), false)));
  screen = openList(u"/public/medications"_s);
  ASSERT_NE(screen, nullptr);
  // The field starts empty while the rows are still those of the "para" search, and the count
  // stays at two, so they come from kept state and not from a new request.
  EXPECT_EQ(screen->searchField()->text(), QString());
  EXPECT_EQ(texts(screen, u"publicCatalogRowTitle"_s), QStringList{u"Paracetamol"_s});
  EXPECT_EQ(requests(u"/api/catalog/medications/"_s).size(), 2);
}

TEST_F(PublicCatalogScreensTest, PharmacyAddsThroughTheShelfOpenerAndSupplierClaimsInPlace) {
  setLanguage("en");
  server.on(
      "GET", u"/api/catalog/medications/"_s,
      Reply::success(page(ServerJson::array({{{"id", 31}, {"name", "Paracetamol"}}}), false)));
  server.on("POST", u"/api/partners/drugs/claim-ajax/31/"_s, Reply::success(ServerJson::object()));
  server.on("GET", u"/api/partners/drugs/claim-catalog/"_s, Reply::success(ServerJson::array()));
  server.on("GET", u"/api/partners/supplier/dashboard/"_s, Reply::success(ServerJson::object()));
  QVariantMap opened;
  // This opener only records its arguments, so no dialog appears and the test decides when the
  // addition is done.
  featureDialogRegistry().addOpener(
      u"addCatalogDrugToShelfAction"_s,
      [&opened](QWidget*, const DialogArguments& arguments) { opened = arguments.values; });

  // No role: no action on the row.
  PublicCatalogListScreen* screen = openList(u"/public/medications"_s);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->findChild<QPushButton*>(u"addToShelfButton"_s), nullptr);
  EXPECT_EQ(screen->findChild<QPushButton*>(u"claimProductButton"_s), nullptr);

  // The role changes while the list is already open, so the button has to appear without the page
  // being opened again.
  setRole(u"PHARMACY"_s);
  ASSERT_TRUE(waitUntil([&] { return screen->findChild<QPushButton*>(u"addToShelfButton"_s); }))
      << "the row actions follow sign-in";
  QPushButton* add = screen->findChild<QPushButton*>(u"addToShelfButton"_s);
  EXPECT_EQ(add->text(), u"Add to Shelf"_s);
  add->click();
  EXPECT_EQ(opened.value(u"id"_s).toLongLong(), 31);
  EXPECT_FALSE(opened.value(u"arabic"_s).toBool());
  EXPECT_FALSE(add->isEnabled()) << "one press, one addition";
  // Runs the callback the row passed along, as a finished addition would; the button stays
  // disabled until then.
  DialogArguments{opened}.callback(u"onDone"_s)();
  EXPECT_TRUE(add->isEnabled());

  setRole(u"SUPPLIER"_s);
  ASSERT_TRUE(waitUntil([&] { return screen->findChild<QPushButton*>(u"claimProductButton"_s); }));
  const QString before = router->currentPage().state.path;
  // The message is checked straight after the click, with no wait, so it cannot depend on the
  // server's answer. The POST itself is waited for further down.
  screen->findChild<QPushButton*>(u"claimProductButton"_s)->click();
  ASSERT_FALSE(messages->shown.empty());
  EXPECT_EQ(messages->last().text, u"Claim Request Sent."_s) << "confirmed at once";
  EXPECT_EQ(router->currentPage().state.path, before) << "the claim opens no page";
  EXPECT_TRUE(waitUntil([&] {
    return server.received("POST", u"/api/partners/drugs/claim-ajax/31/"_s).size() == 1;
  }));
  // The sign-in lives in authNotifier() and not in this fixture, so the role is signed out before
  // the test ends.
  setRole(QString());
}

TEST_F(PublicCatalogScreensTest, ATapOpensTheRowsDetailPage) {
  server.on("GET", u"/api/catalog/devices/"_s,
            Reply::success(page(ServerJson::array({{{"id", 52}, {"name", "Knee brace"}}}), false)));
  PublicCatalogListScreen* screen = openList(u"/public/devices"_s);
  ASSERT_NE(screen, nullptr);
  auto* card = screen->findChild<AppCard*>(u"publicCatalogCard"_s);
  ASSERT_NE(card, nullptr);
  QTest::mouseClick(card, Qt::LeftButton);
  // The last part of the path is the id of the row, 52.
  EXPECT_EQ(router->currentPage().state.path, u"/public/devices/52"_s);
}

TEST_F(PublicCatalogScreensTest, ScreenshotsOfEveryListInBothLanguages) {
  // The first row carries fields of several catalogues at once, so one set of rows serves all
  // seven lists. The second has only its names, which shows how a sparse row is drawn.
  const ServerJson rows = ServerJson::array(
      {{{"id", 31},
        {"name", "Paracetamol 500 mg"},
        {"name_ar", "باراسيتامول 500 ملغ"},
        {"active_ingredient", "Paracetamol"},
        {"form", "Tablet"},
        {"strength", "500 mg"},
        {"icd_10_code", "J06.9"},
        {"price", 3000},
        {"description", "Red and white cells, haemoglobin and platelets."},
        {"modality_display", "X-Ray"},
        {"supplier_name", "Sanaa Medical Supplies"},
        {"category", "Orthopedics"},
        {"material", "Titanium"}},
       {{"id", 32}, {"name", "Amoxicillin 500 mg"}, {"name_ar", "أموكسيسيلين 500 ملغ"}}});
  for (const char* segment :
       {"medications", "diagnoses", "procedures", "labs", "radiology", "instruments", "devices"})
    server.on("GET", u"/api/catalog/%1/"_s.arg(QLatin1String(segment)),
              [rows](const ReceivedRequest& r) {
                // Searching for "none" gives an empty reply, so one handler serves both the list
                // picture and the empty one.
                return Reply::success(
                    page(r.queryItem(u"q"_s) == u"none"_s ? ServerJson::array() : rows, false));
              });
  setRole(u"PHARMACY"_s);
  // Two languages by seven lists, each saved once with rows and once empty, make 28 pictures.
  for (const char* code : {"ar", "en"}) {
    setLanguage(code);
    for (const char* segment : {"medications", "diagnoses", "procedures", "labs", "radiology",
                                "instruments", "devices"}) {
      SCOPED_TRACE(std::string(segment) + " " + code);
      PublicCatalogListScreen* screen = openList(u"/public/"_s + QLatin1String(segment));
      ASSERT_NE(screen, nullptr);
      // Waits for the entry animation too, or the picture could catch rows still moving in.
      ASSERT_TRUE(waitUntil([&] {
        return screen->shownPage() == u"list"_s && !screen->list()->isAnimatingEntries();
      }));
      test::saveScreenshot(*host, u"public"_s,
                           u"list_%1_%2"_s.arg(QLatin1String(segment), QLatin1String(code)));
      screen->searchField()->setText(u"none"_s);
      ASSERT_TRUE(waitUntil([&] { return screen->shownPage() == u"empty"_s; }));
      test::saveScreenshot(*host, u"public"_s,
                           u"empty_%1_%2"_s.arg(QLatin1String(segment), QLatin1String(code)));
      // Rows are kept for the next visit. Left on "none", the same catalogue could open on its
      // empty page in the next language, and the wait for "list" above would fail.
      screen->searchField()->setText(QString());
      ASSERT_TRUE(waitUntil([&] { return screen->shownPage() == u"list"_s; }));
    }
  }
  setRole(QString());
}

}  // namespace
}  // namespace hc
