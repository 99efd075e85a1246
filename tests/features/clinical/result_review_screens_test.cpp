// Both review screens driven as a doctor would, over the loopback server:
// what the cards show, what the controls ask the server for, the next page
// on scrolling, and the dialler and viewers the cards open.

#include "features/clinical/ui/lab_result_review_card.h"
#include "features/clinical/ui/lab_results_review_screen.h"
#include "features/clinical/ui/radiology_review_card.h"
#include "features/clinical/ui/radiology_review_screen.h"
#include "features/clinical/ui/review_kpi_card.h"

#include "core/service_locator.h"
#include "core/ui/elided_label.h"
#include "features/clinical/clinical_area.h"
#include "result_review_fixture.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/fake_url_launcher.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::reviewPage;
using test::reviewRow;
using test::ServerJson;

constexpr auto kScreenLab = ResultReviewKind::laboratory;
constexpr auto kScreenRad = ResultReviewKind::radiology;

// The screens are shown directly rather than through a NavigatorHost, except in the routes test.
// Navigation therefore only changes the router, and a card stays usable after its viewer has been
// pushed.
class ResultReviewScreensTest : public test::WidgetTest, public test::ResultReviewFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The role is DOCTOR and the start location is the lab review, so one pushed viewer makes two
    // pages.
    router = std::make_unique<Router>(appRouterConfig({{true, u"DOCTOR"_s}, {}, std::nullopt}));
    router->go(u"/doctor/labs/review"_s);
  }
  void TearDown() override {
    // Replies still on their way come in before the server goes.
    if (notifier) {
      // waitUntil is needed rather than a plain check, since the replies can only arrive while
      // events are being handled.
      EXPECT_TRUE(test::waitUntil([&] { return notifier->requestsInFlight() == 0; }));
    }
    // The screen holds a raw pointer to the notifier, so it has to go first.
    screen.reset();
    notifier.reset();
    WidgetTest::TearDown();
  }

  // Shows the kind's screen over a notifier of its own and waits until it has
  // sent `requests` list requests and holds no load open.
  template <typename Screen>
  Screen& open(ResultReviewKind kind, int requests = 1) {
    // This destroys the previous notifier. A test that opens a second screen must reset `screen`
    // beforehand, or the old one would be left pointing at a destroyed notifier.
    notifier = makeNotifier(kind);
    auto* shown = new Screen(*router, notifier.get());
    screen.reset(shown);
    shown->resize(720, 900);
    shown->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
    // With requests at 0 this may return before the load has even begun, so offline tests wait for
    // isOfflineData themselves.
    settle(kind, requests);
    return *shown;
  }

  LazyListView* list() const { return screen->findChild<LazyListView*>(); }
  QScrollArea* page() const { return screen->findChild<QScrollArea*>(u"reviewList"_s); }
  // The card of row `index` when it is built.
  template <typename Card = QWidget>
  Card* card(int index) const {
    // A row that is not built and a card of another type both end as nullptr, because qobject_cast
    // passes null through.
    auto* slot = qobject_cast<CardSlot*>(list()->rowWidget(index));
    return slot ? qobject_cast<Card*>(slot->card()) : nullptr;
  }
  static QString labelText(QWidget* card, const QString& name) {
    if (auto* label = card->findChild<QLabel*>(name)) return label->text();
    if (auto* elided = card->findChild<ElidedLabel*>(name)) return elided->text();
    return u"<none>"_s;
  }
  // Tells whether the widget exists, not whether it is visible; the badge checks below use
  // isVisible for that reason.
  static bool has(QWidget* card, const QString& name) { return card->findChild<QWidget*>(name); }
  QString shownBody() const {
    QWidget* current = screen->findChild<QStackedWidget*>()->currentWidget();
    // The stack page holding the list has no object name of its own, so an unnamed page is
    // reported by the scroll area's name, "reviewList".
    return current->objectName().isEmpty() ? page()->objectName() : current->objectName();
  }
  QString kpi(const char* key) const {
    // The key is the suffix of the object name: "pending" finds "kpi_pending". The card must
    // exist, since the result is dereferenced.
    return screen->findChild<ReviewKpiCard*>(u"kpi_"_s + QLatin1String(key))->value();
  }
  // Waits until the list request count reaches `count` and the state settles.
  void settle(ResultReviewKind kind, int count) {
    // The count is the total since the test began, so each further reload passes the next number.
    // A request behind cached rows may still be in flight when this returns, because isLoading is
    // false by then; wait on requestsInFlight when the reply itself matters.
    EXPECT_TRUE(test::waitUntil([&] {
      return listRequests(kind).size() >= count && !notifier->state().isLoading &&
             !notifier->state().isLoadingMore;
    }));
    // Lets queued view updates run, so the cards match the settled state.
    QApplication::processEvents();
  }

  // Puts the fixture's fake clock behind the app's timers, so the search delay passes only when a
  // test advances it.
  test::ScopedAppClock scopedClock{clock};
  // Records the addresses the cards ask to open, so no dialler starts.
  test::ScopedUrlLauncher launcher;
  // Destroyed in reverse order: screen, then notifier, then router, so nothing outlives what it
  // points to.
  std::unique_ptr<Router> router;
  std::unique_ptr<ResultReviewsNotifier> notifier;
  std::unique_ptr<QWidget> screen;
};

TEST_F(ResultReviewScreensTest, LabCardsFollowTheRowRules) {
  // Each row tests one group of rules: status case, blank values, a range alone, an abnormal
  // result, and missing fields. Card indexes below are one less than the row ids.
  servePage(kScreenLab,
            reviewPage(ServerJson::array({
                reviewRow(1, "Amal Saleh", "CBC", "Completed",
                          {{"result_value", "13.5"}, {"report_file", "https://lab.test/r/1.pdf"}}),
                reviewRow(2, "Omar Nasser", "TSH", "completed",
                          {{"result_value", " "}, {"normal_range", " "}, {"patient_phone", "   "}}),
                reviewRow(3, "Huda Ali", "Glucose", "completed",
                          {{"normal_range", "70 - 110"},
                           {"abnormal_flags", "  "},
                           {"date_ordered", "2026-01-14"}}),
                reviewRow(4, "Salem Saeed", "Potassium", "completed",
                          {{"result_value", 6.1},
                           {"normal_range", "3.5 - 5.1"},
                           {"abnormal_flags", "Critical High"},
                           {"patient_phone", "+967 777-123-456"},
                           {"report_file", "https://lab.test/r/4.pdf"}}),
                {{"id", 5}, {"status", "completed"}, {"report_file", "ftp://lab.test/5"}},
            })));
  // Set before the screen is built, as the checks compare English text; tests that leave this out
  // expect Arabic.
  setLanguage("en");
  open<LabResultsReviewScreen>(kScreenLab);
  ASSERT_EQ(list()->rowCount(), 5);

  // "Completed" with a capital is not completed.
  auto* capital = card<LabResultReviewCard>(0);
  EXPECT_TRUE(has(capital, u"pendingIcon"_s));
  EXPECT_TRUE(has(capital, u"processingTag"_s));
  EXPECT_FALSE(has(capital, u"resultBox"_s));
  // The row does carry a web address, so it is the status that withholds the button.
  EXPECT_FALSE(has(capital, u"viewReportButton"_s));
  EXPECT_EQ(labelText(capital, u"reviewDate"_s), u"2026-01-15"_s);
  // reviewRow adds no phone by default, so this row has none, unlike the next one with its blanks.
  EXPECT_FALSE(has(capital, u"callPatientButton"_s));

  // Blank value and range: no result box; a phone of blanks still calls.
  auto* blank = card<LabResultReviewCard>(1);
  EXPECT_TRUE(has(blank, u"completedIcon"_s));
  // Value and range are both a single blank here, and either one with real text would bring the
  // box back, as the next card shows.
  EXPECT_FALSE(has(blank, u"resultBox"_s));
  EXPECT_TRUE(has(blank, u"recordedTag"_s));
  EXPECT_TRUE(has(blank, u"callPatientButton"_s));

  // Only a range: only "Ref: "; blank flags are not abnormal; a date without "T" whole.
  auto* rangeOnly = card<LabResultReviewCard>(2);
  EXPECT_TRUE(has(rangeOnly, u"resultBox"_s));
  // The box is there for the range alone, so the value label must be absent and not merely empty.
  EXPECT_FALSE(has(rangeOnly, u"resultValue"_s));
  EXPECT_EQ(labelText(rangeOnly, u"resultRangeCaption"_s), u"Ref: "_s);
  EXPECT_EQ(labelText(rangeOnly, u"resultRange"_s), u"70 - 110"_s);
  EXPECT_FALSE(has(rangeOnly, u"abnormalBadge"_s));
  EXPECT_FALSE(has(rangeOnly, u"abnormalFlags"_s));
  EXPECT_EQ(labelText(rangeOnly, u"reviewDate"_s), u"2026-01-14"_s);

  auto* abnormal = card<LabResultReviewCard>(3);
  EXPECT_EQ(labelText(abnormal, u"abnormalBadge"_s), u"Abnormal"_s);
  // The abnormal mark takes the place of the completed icon even though the status is "completed".
  EXPECT_FALSE(has(abnormal, u"completedIcon"_s));
  auto* value = abnormal->findChild<QLabel*>(u"resultValue"_s);
  // The server sent the number 6.1, not text.
  EXPECT_EQ(value->text(), u"6.1"_s);
  EXPECT_EQ(value->palette().color(QPalette::WindowText), QColor(0xD6, 0x3B, 0x3B)) << "red";
  EXPECT_EQ(labelText(abnormal, u"abnormalFlags"_s), u"🚨 Critical High"_s);

  // Defaults, and a report that is not a web address.
  auto* bare = card<LabResultReviewCard>(4);
  EXPECT_EQ(labelText(bare, u"reviewPatientName"_s), u"Unknown Patient"_s);
  EXPECT_EQ(labelText(bare, u"reviewServiceName"_s), u"Laboratory Test"_s);
  EXPECT_EQ(labelText(bare, u"reviewDate"_s), QString());
  // The status is completed and a report is present, so only the ftp scheme can be what hides the
  // button.
  EXPECT_FALSE(has(bare, u"viewReportButton"_s));
  EXPECT_TRUE(has(bare, u"recordedTag"_s));

  // The counters read 0 without "kpis".
  EXPECT_EQ(kpi("pending"), u"0"_s);
  EXPECT_EQ(kpi("abnormal"), u"0"_s);

  // The dialler gets the row's phone; the report opens over the screen.
  abnormal->findChild<QPushButton*>(u"callPatientButton"_s)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !launcher->opened.isEmpty(); }));
  // Spaces and dashes are removed and the plus sign is kept: "+967 777-123-456" becomes
  // "+967777123456".
  EXPECT_EQ(launcher->opened, QStringList{u"tel:+967777123456"_s});
  abnormal->findChild<QPushButton*>(u"viewReportButton"_s)->click();
  EXPECT_EQ(router->location(), u"/lab/viewer"_s);
  EXPECT_EQ(router->currentPage().arguments.text(u"reportUrl"_s), u"https://lab.test/r/4.pdf"_s);
  EXPECT_EQ(router->pages().size(), 2u) << "pushed over the review";
}

TEST_F(ResultReviewScreensTest, RadiologyCardsFollowTheRowRules) {
  // Rows 31 and 32 are both completed but differ in modality, notes and report. Row 33 has notes
  // without being completed.
  servePage(kScreenRad, reviewPage(ServerJson::array({
                                       reviewRow(31, "Amal Saleh", "Chest X-Ray", "completed",
                                                 {{"modality", "xr"},
                                                  {"radiologist_notes", "  No acute findings. "},
                                                  {"report_file", "https://pacs.test/r/31.pdf"}}),
                                       reviewRow(32, "Omar Nasser", "CT Brain", "completed",
                                                 {{"modality", ""}, {"radiologist_notes", "   "}}),
                                       reviewRow(33, "Huda Ali", "MRI Knee", "scheduled",
                                                 {{"radiologist_notes", "Seen"}}),
                                   }),
                                   {{"pending", 4}, {"completed_today", 2}}));
  setLanguage("en");
  open<RadiologyReviewScreen>(kScreenRad);
  ASSERT_EQ(list()->rowCount(), 3);
  EXPECT_EQ(kpi("pending"), u"4"_s);
  EXPECT_EQ(kpi("completed_today"), u"2"_s);
  // Only the laboratory screen offers the abnormal filter.
  EXPECT_EQ(screen->findChild<QComboBox*>(u"abnormalFilter"_s), nullptr);

  auto* both = card<RadiologyReviewCard>(0);
  // Capitals come from reading the row and the bullet from the card, so "xr" ends as "•  XR".
  EXPECT_EQ(labelText(both, u"reviewModality"_s), u"•  XR"_s);
  EXPECT_EQ(labelText(both, u"radiologistNotes"_s), u"\"  No acute findings. \""_s);
  EXPECT_TRUE(has(both, u"reportPdfButton"_s));
  EXPECT_TRUE(has(both, u"pacsViewerButton"_s));

  auto* viewerOnly = card<RadiologyReviewCard>(1);
  // An empty modality is still a value, so the bullet stands alone. Row 33 has no modality key and
  // gets no label at all.
  EXPECT_EQ(labelText(viewerOnly, u"reviewModality"_s), u"•  "_s);
  EXPECT_FALSE(has(viewerOnly, u"radiologistNotes"_s));
  EXPECT_FALSE(has(viewerOnly, u"reportPdfButton"_s));
  // The viewer button needs only a completed order, whereas the PDF button also needs a report
  // address.
  EXPECT_TRUE(has(viewerOnly, u"pacsViewerButton"_s));

  auto* awaiting = card<RadiologyReviewCard>(2);
  EXPECT_FALSE(has(awaiting, u"reviewModality"_s));
  EXPECT_FALSE(has(awaiting, u"radiologistNotes"_s)) << "notes only for completed orders";
  EXPECT_FALSE(has(awaiting, u"pacsViewerButton"_s));
  EXPECT_EQ(labelText(awaiting, u"awaitingTag"_s), u"Awaiting Imaging"_s);

  both->findChild<QPushButton*>(u"pacsViewerButton"_s)->click();
  // The row's id is placed in the path and read back as a number from the route's arguments below.
  EXPECT_EQ(router->location(), u"/radiology/viewer/31"_s);
  EXPECT_EQ(router->currentPage().arguments.integer(u"id"_s), 31);
  // Returns to the review so that the second button is pressed from the same starting point as the
  // first.
  router->pop();
  both->findChild<QPushButton*>(u"reportPdfButton"_s)->click();
  EXPECT_EQ(router->currentPage().arguments.text(u"reportUrl"_s), u"https://pacs.test/r/31.pdf"_s);
}

// The filters add up: every control sends its own change together with those made before it, and
// the total request count rises by one each time.
TEST_F(ResultReviewScreensTest, ControlsReloadPageOneWithTheirFilter) {
  servePage(kScreenLab,
            reviewPage(ServerJson::array({reviewRow(1, "Amal Saleh", "CBC", "pending")})));
  open<LabResultsReviewScreen>(kScreenLab);

  auto* search = screen->findChild<DebouncedSearchField*>(u"reviewSearch"_s);
  QTest::keyClicks(search->lineEdit(), u"  amal "_s);
  // Lets the search delay run out on the fake clock, with no real waiting. The blanks typed around
  // "amal" must be gone from the query.
  clock.advance(350ms);
  settle(kScreenLab, 2);
  EXPECT_EQ(listRequests(kScreenLab).last().queryItem(u"q"_s), u"amal"_s);

  auto* status = screen->findChild<QComboBox*>(u"statusFilter"_s);
  status->setCurrentIndex(2);
  // setCurrentIndex does not emit activated, which Qt sends only when a user picks an item, so the
  // signal is sent by hand.
  Q_EMIT status->activated(2);
  settle(kScreenLab, 3);
  auto* abnormal = screen->findChild<QComboBox*>(u"abnormalFilter"_s);
  // The box's index is left alone here and for the timeframe, so the texts checked below are not
  // set by the test.
  Q_EMIT abnormal->activated(1);
  settle(kScreenLab, 4);
  auto* timeframe = screen->findChild<QComboBox*>(u"timeframeFilter"_s);
  Q_EMIT timeframe->activated(0);
  settle(kScreenLab, 5);
  // Compares the whole query, so order counts too, as does the empty modality that the laboratory
  // list still sends.
  EXPECT_EQ(listRequests(kScreenLab).last().query,
            "timeframe=today&status=completed&q=amal&abnormal=true&modality=&page=1");
  EXPECT_EQ(abnormal->currentText(), u"🚨 غير طبيعي"_s);
  EXPECT_EQ(timeframe->currentText(), u"اليوم"_s);

  // Refreshing asks for the first page again and adds one request to the total.
  screen->findChild<QToolButton*>(u"refreshButton"_s)->click();
  settle(kScreenLab, 6);
  EXPECT_EQ(listRequests(kScreenLab).last().queryItem(u"page"_s), u"1"_s);
}

TEST_F(ResultReviewScreensTest, ScrollingNearTheEndAppendsTheNextPage) {
  // Answers by the page asked for: page 1 gives patients 1 to 12 and page 2 gives 13 to 24.
  // has_more is page < 2, so it is true for page 1 and false for page 2.
  server.on("GET", test::reviewPath(kScreenLab), [](const test::ReceivedRequest& request) {
    const int page = request.queryItem(u"page"_s).toInt();
    ServerJson rows = ServerJson::array();
    for (int i = 1; i <= 12; ++i) {
      // Kept in a variable because reviewRow takes a bare pointer, which must stay valid through
      // the call.
      const QByteArray name = "Patient " + QByteArray::number((page - 1) * 12 + i);
      rows.push_back(reviewRow((page - 1) * 12 + i, name.constData(), "CBC", "pending"));
    }
    return Reply::success(reviewPage(rows, ServerJson::object(), page < 2));
  });
  open<LabResultsReviewScreen>(kScreenLab);
  ASSERT_EQ(list()->rowCount(), 12);

  QScrollBar* bar = page()->verticalScrollBar();
  // Without this much room to scroll, the positions below would be cut off at the top and the test
  // would prove nothing about the distance.
  ASSERT_GT(bar->maximum(), ResultReviewScreen::kNextPageDistance) << "the list must scroll";
  // Leaves 50 pixels more than the distance, just outside the range that loads.
  bar->setValue(bar->maximum() - ResultReviewScreen::kNextPageDistance - 50);
  QApplication::processEvents();
  EXPECT_EQ(listRequests(kScreenLab).size(), 1) << "not near enough to the end yet";

  // Leaves exactly the distance, which must already be enough to load.
  bar->setValue(bar->maximum() - ResultReviewScreen::kNextPageDistance);
  // Taken before settle brings in page two. Comparing the pointer afterwards shows that the same
  // widget is still there, not a new one with equal text.
  QWidget* lastCard = card(11);
  ASSERT_NE(lastCard, nullptr);
  settle(kScreenLab, 2);
  EXPECT_EQ(listRequests(kScreenLab).last().queryItem(u"page"_s), u"2"_s);
  EXPECT_EQ(list()->rowCount(), 24);
  EXPECT_EQ(card(11), lastCard) << "the cards above the new page stay";

  // Page two said has_more is false, so even the very bottom must leave the count at 2.
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  EXPECT_EQ(listRequests(kScreenLab).size(), 2) << "no page after the last";
}

TEST_F(ResultReviewScreensTest, OfflineShowsTheCacheWithTheBadgeAndAnEmptyListItsMessage) {
  cacheFirstPage(kScreenLab, {{"results", {reviewRow(1, "Cached Patient", "CBC", "pending")}},
                              {"kpis", {{"pending", 9}}}});
  // Must come before open, or the notifier would start its first load online.
  goOffline();
  // No request is expected, so open does not wait for the load; the next wait does.
  auto& lab = open<LabResultsReviewScreen>(kScreenLab, 0);
  ASSERT_TRUE(test::waitUntil(
      [&] { return notifier->state().isOfflineData && !notifier->state().isLoading; }));
  QApplication::processEvents();
  EXPECT_TRUE(lab.findChild<QLabel*>(u"offlineBadge"_s)->isVisible());
  EXPECT_EQ(lab.findChild<QLabel*>(u"offlineBadge"_s)->text(), u"أوفلاين"_s);
  EXPECT_EQ(kpi("pending"), u"9"_s);
  EXPECT_EQ(labelText(card<LabResultReviewCard>(0), u"reviewPatientName"_s), u"Cached Patient"_s);
  // The rows above can only have come from the cache, as the server was never asked for them.
  EXPECT_TRUE(listRequests(kScreenLab).isEmpty());

  // Back online, a failing server with nothing held: the empty message, never the error.
  connectivity->setCurrent({u"wifi"_s});
  server.on("GET", test::reviewPath(kScreenRad), Reply::error(500, u"Internal"_s));
  // Done before open replaces the notifier this screen points to, and before the language changes.
  screen.reset();
  setLanguage("en");
  // Requests are counted per kind, so this waits for the first radiology request.
  auto& rad = open<RadiologyReviewScreen>(kScreenRad);
  ASSERT_TRUE(test::waitUntil(
      [&] { return notifier->state().isOfflineData && !notifier->state().isLoading; }));
  // A failed load ends as offline data with no rows, so the empty page appears, together with the
  // badge.
  EXPECT_EQ(shownBody(), u"reviewEmpty"_s);
  EXPECT_EQ(rad.findChild<QLabel*>(u"reviewEmptyText"_s)->text(), u"No radiology orders found."_s);
  EXPECT_TRUE(rad.findChild<QLabel*>(u"offlineBadge"_s)->isVisible());
  EXPECT_EQ(rad.findChild<QLabel*>(u"offlineBadge"_s)->text(), u"Offline SSOT"_s);
}

TEST_F(ResultReviewScreensTest, CachedRowsShownWhileTheServerIsAskedCarryNoOfflineBadge) {
  cacheFirstPage(kScreenLab, {{"results", {reviewRow(1, "Cached Patient", "CBC", "pending")}},
                              {"kpis", {{"pending", 9}}}});
  // The delay keeps the request in flight long enough to look at the screen while it still shows
  // the cached rows.
  server.on("GET", test::reviewPath(kScreenLab),
            Reply::success(reviewPage(ServerJson::array({reviewRow(2, "Amal", "CBC", "pending")})))
                .after(std::chrono::milliseconds(1500)));
  auto& lab = open<LabResultsReviewScreen>(kScreenLab, 1);
  // Confirms that the reply is still outstanding; otherwise the checks below would be looking at
  // server rows.
  ASSERT_EQ(notifier->requestsInFlight(), 1);
  EXPECT_TRUE(notifier->state().isOfflineData) << "the cached rows";
  EXPECT_EQ(labelText(card<LabResultReviewCard>(0), u"reviewPatientName"_s), u"Cached Patient"_s);
  // The state is already marked as offline data, so that flag alone must not bring up the badge
  // while a request is running.
  EXPECT_FALSE(lab.findChild<QLabel*>(u"offlineBadge"_s)->isVisible());

  // isLoading is already false at this point, so only the in-flight count tells when the server's
  // rows have arrived.
  ASSERT_TRUE(test::waitUntil([&] { return notifier->requestsInFlight() == 0; }));
  QApplication::processEvents();
  EXPECT_EQ(labelText(card<LabResultReviewCard>(0), u"reviewPatientName"_s), u"Amal"_s);
  EXPECT_FALSE(lab.findChild<QLabel*>(u"offlineBadge"_s)->isVisible());
}

TEST_F(ResultReviewScreensTest, TheRoutesShowTheRegisteredScreensEachWithItsOwnNotifier) {
  servePage(kScreenLab, reviewPage(ServerJson::array({reviewRow(1, "Amal", "CBC", "pending")})));
  servePage(kScreenRad, reviewPage(ServerJson::array()));
  // The repositories get the fixture's client from the locator, so the registered screens talk to
  // the loopback server too.
  serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
  registerClinicalRepositories(serviceLocator());
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerClinical(FeatureRegistries{screens, dialogs, figures});
  {
    // The inner scope destroys the host before the last checks, which need every screen closed.
    NavigatorHost host(*router, screens);
    host.resize(720, 900);
    host.show();
    auto* lab = qobject_cast<LabResultsReviewScreen*>(host.currentPageWidget());
    ASSERT_NE(lab, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return lab->notifier().state().results.size() == 1; }));
    // The screen and the registry must hold the same notifier, not two of one kind.
    EXPECT_EQ(&lab->notifier(), resultReviewNotifiers().peek(kScreenLab));

    router->go(u"/doctor/rads/review"_s);
    auto* rad = qobject_cast<RadiologyReviewScreen*>(host.currentPageWidget());
    ASSERT_NE(rad, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !listRequests(kScreenRad).isEmpty(); }));
    // With no reply outstanding, the host can be destroyed at the end of the scope without a load
    // still running.
    ASSERT_TRUE(test::waitUntil([&] { return rad->notifier().requestsInFlight() == 0; }));
    // Leaving the lab route does not end its notifier at once: deferred deletes are run first,
    // then the work due now on the fake clock.
    flushDeletes();
    clock.advance(0ms);
    EXPECT_EQ(resultReviewNotifiers().peek(kScreenLab), nullptr) << "closing the screen ends it";
    EXPECT_EQ(rad->notifier().kind(), kScreenRad);
  }
  flushDeletes();
  // The same two steps as before, now for the radiology notifier that ended with the host.
  clock.advance(0ms);
  EXPECT_EQ(resultReviewNotifiers().size(), 0u);
  // The registered factory captures this test object, so it must not stay in the locator after the
  // test.
  serviceLocator().clear();
}

}  // namespace
}  // namespace hc
