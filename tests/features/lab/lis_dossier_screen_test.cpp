// The requisition dossier and the cumulative report reached through their
// routes, driven as a technician would: the header, the result cards and
// their flags, the requisition buttons, the dilution, the app bar's actions
// and the report's layout.

#include "features/lab/ui/lis_dossier_screen.h"
#include "features/lab/ui/cumulative_report_screen.h"
#include "features/lab/ui/dilution_dialog.h"
#include "features/lab/ui/result_flag_badge.h"

#include "core/edition_profile.h"
#include "core/network/error_kinds.h"
#include "lab_test_fixture.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "support/await.h"
#include "support/visible_text_scan.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Checks the dossier and cumulative report screens by opening their routes in a real navigator
// host and reading the widgets by object name. A test registers replies on the loopback server,
// opens a route, waits for the screen to settle, then compares texts, colours and the requests
// received. Replies must be registered before the route opens, because the screens start loading
// at once. The second fixture builds on the first and shares its router, host and lookup helper.
const QString kDossier7 = u"/api/lis/requisitions/7/workbench-dossier/"_s;
const QString kReport7 = u"/api/lis/requisitions/7/cumulative-report/"_s;

// One tube with five results, each differing in how its value or flag arrives: a whole number, no
// value, a number as text, a qualitative value and a plain number without a flag. Only the first
// names an analyzer. The header test relies on this order, and the dilution test on id 31 coming
// first.
ServerJson dossierJson() {
  ServerJson tube = test::tubeJson(1, "ACC-1");
  tube["results"] = {
      {{"id", 31},
       {"analyte_name", "Potassium"},
       {"analyte_code", "K"},
       {"unit", "mmol/L"},
       {"analyzer_name", "Cobas"},
       {"numeric_value", 7},
       {"flag", "LL"}},
      {{"id", 32}, {"analyte_name", "Culture"}, {"flag", "D"}},
      {{"id", 33}, {"analyte_name", "CRP"}, {"numeric_value", "12.5"}, {"flag", "CRITICAL_HIGH"}},
      {{"id", 34}, {"analyte_name", "HBsAg"}, {"qualitative_value", "Positive"}, {"flag", "h"}},
      {{"id", 35}, {"analyte_name", "Sodium"}, {"numeric_value", 140.2}},
  };
  return {{"id", 7},
          {"requisition_number", "REQ-7"},
          {"status", "in_progress"},
          {"priority", "stat"},
          {"patient", {{"full_name", "Amal Saleh"}, {"phone", "777123"}}},
          {"ordering_doctor", {{"full_name", "Dr. Omar"}, {"specialty_display", "Nephrology"}}},
          {"specimens", {tube}}};
}

class LisDossierScreenTest : public test::LabTest {
 protected:
  // The base set-up runs first because it fills the screen registry and shows the window that
  // open() builds on. The language is fixed to English since the expected texts below are English.
  void SetUp() override {
    LabTest::SetUp();
    setLanguage("en");
    router = std::make_unique<Router>(appRouterConfig({{true, u"LAB_TECH"_s}, {}, std::nullopt}));
  }

  // Shows `location` through the route table and the area's screens.
  QWidget* open(const QString& location) {
    // The location is set before the host exists, so the host has the right page when
    // currentPageWidget() is read straight after.
    router->go(location);
    // The window owns the host as its Qt parent, and the base TearDown deletes it with the
    // window's other children, while the router it refers to is still alive. A second call in one
    // test adds a new host and points `host` at it; the earlier one stays until TearDown.
    host = new NavigatorHost(*router, screens, {}, &window);
    host->setGeometry(window.rect());
    host->show();
    return host->currentPageWidget();
  }
  LisDossierScreen* openDossier() {
    // A reply set with on() keeps answering, so tests that cause a reload get the same dossier
    // again without registering it twice.
    server.on("GET", kDossier7, Reply::json(200, dossierJson()));
    auto* screen = qobject_cast<LisDossierScreen*>(open(u"/lis/dossier/7"_s));
    // EXPECT rather than ASSERT, as gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns a pointer.
    EXPECT_NE(screen, nullptr);
    // Ends only in the loaded state, so tests of a failing or refused load call open() directly.
    EXPECT_TRUE(test::waitUntil([screen] {
      return std::holds_alternative<WorkbenchLoaded>(screen->controller().state());
    }));
    return screen;
  }
  // Searches the whole subtree by object name and type, and gives nullptr when nothing matches
  // both.
  template <typename T = QWidget>
  T* child(QWidget* in, const char* name) const {
    return in->findChild<T*>(QString::fromLatin1(name));
  }
  // The result cards built now, in list order (once the page is laid out).
  static std::vector<AppCard*> resultCards(LisDossierScreen* screen) {
    QCoreApplication::processEvents();
    std::vector<AppCard*> cards;
    // The cast is unchecked: it holds only while the result list's rows are AppCards themselves,
    // not wrappers around them.
    for (QWidget* row : screen->findChild<LazyListView*>(u"resultList"_s)->rowWidgets())
      cards.push_back(static_cast<AppCard*>(row));
    return cards;
  }
  // Counts the first load too: 1 after openDossier(), 2 once a reload has reached the server.
  int dossierLoads() const { return int(server.received("GET", kDossier7).size()); }

  std::unique_ptr<Router> router;
  // Becomes null by itself when the window's children are deleted, so it never dangles after
  // TearDown.
  QPointer<NavigatorHost> host;
};

// Covers the way from the JSON to the visible header and cards, with the expected look of each
// card in one table.
TEST_F(LisDossierScreenTest, HeaderAndResultCardsFollowTheDossier) {
  LisDossierScreen* screen = openDossier();
  EXPECT_EQ(child<QLabel>(screen, "labAppBarTitle")->text(), u"Requisition Analytical Dossier"_s);
  EXPECT_EQ(child<QLabel>(screen, "patientName")->text(), u"Amal Saleh"_s);
  auto* chip = child<QLabel>(screen, "priorityChip");
  EXPECT_EQ(chip->text(), u"STAT"_s);  // "stat" as received, on the red chip
  EXPECT_EQ(chip->property("chipColor").value<QColor>(), QColor(0xF4, 0x43, 0x36));
  // Direction marks are removed before comparing, so the test checks the readable text and not
  // where the marks sit.
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(screen, "requisitionLine")->text()),
            u"Req: REQ-7 • Doctor: Dr. Omar (Nephrology)"_s);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(screen, "statusLine")->text()),
            u"Phone: 777123 • Status: IN PROGRESS"_s);

  const QColor red(0xD6, 0x3B, 0x3B);
  const QColor orange(0xF4, 0x92, 0x0A);
  // What one card should show. An empty `frame` means the card has no visible border, and
  // `frameWidth` is then not looked at.
  struct Expected {
    QString value;
    QString analyzer;
    QString badge;
    std::optional<QColor> frame;
    double frameWidth;
    bool redValue;
  };
  // In the order of dossierJson(). The number 7 shows as 7.0, while the text 12.5 stays as it is;
  // a result without any value shows two dashes, and one without an analyzer shows Auto. Badge and
  // frame are decided separately: LL gets a panic badge, a 1.8 red frame and a red value, but
  // CRITICAL_HIGH gets only the panic badge.
  const Expected expected[] = {
      {u"7.0"_s, u"Cobas"_s, u"🚨 PANIC LOW"_s, red, 1.8, true},
      {u"--"_s, u"Auto"_s, u"⚡ DELTA FAIL"_s, orange, 1.0, false},
      {u"12.5"_s, u"Auto"_s, u"🚨 PANIC HIGH"_s, std::nullopt, 0, false},  // no frame, not red
      {u"Positive"_s, u"Auto"_s, u"HIGH ▲"_s, std::nullopt, 0, false},    // "h": no frame
      {u"140.2"_s, u"Auto"_s, u"--"_s, std::nullopt, 0, false},           // no flag: no verdict
  };
  const std::vector<AppCard*> cards = resultCards(screen);
  // Must stop the test on a mismatch, because the loop indexes `expected` by card number.
  ASSERT_EQ(cards.size(), std::size(expected));
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(i);
    auto* value = child<QLabel>(cards[i], "resultValue");
    EXPECT_EQ(value->text(), e.value);
    // Compares two truth values, so a value that is red without reason fails just like one that
    // should be red and is not.
    EXPECT_EQ(value->palette().color(QPalette::WindowText) == red, e.redValue);
    EXPECT_TRUE(test::withoutBidiMarks(child<QLabel>(cards[i], "resultSubtitle")->text())
                    .endsWith(u"Analyzer: "_s + e.analyzer));
    EXPECT_EQ(child<ResultFlagBadge>(cards[i], "resultFlagBadge")->text(), e.badge);
    const AppCard::Look look = cards[i]->lookAt(0);
    if (e.frame) {
      EXPECT_EQ(look.border, *e.frame);
      EXPECT_DOUBLE_EQ(look.borderWidth, e.frameWidth);
    } else {
      // Either a fully transparent border or one of zero width counts as no frame.
      EXPECT_TRUE(look.border.alpha() == 0 || look.borderWidth == 0);
    }
  }
}

// Follows one button through its busy time, its message and the reload after it.
TEST_F(LisDossierScreenTest, ARequisitionButtonRunsOnceAtATimeAndReloadsOnSuccess) {
  LisDossierScreen* screen = openDossier();
  // The 150 ms delay keeps the first request open long enough for the second click to land while
  // the button is busy.
  server.on("POST", u"/api/lis/quick/receive-all/7/"_s,
            Reply::json(200, {{"received_count", 3}}).after(150ms));
  auto* receive = child<QPushButton>(screen, "receiveAllButton");
  QTest::mouseClick(receive, Qt::LeftButton);
  EXPECT_FALSE(receive->isEnabled());
  QTest::mouseClick(receive, Qt::LeftButton);  // a second quick tap sends nothing
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  // The 3 comes from received_count in the reply, not from the dossier, which holds a single tube.
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Accessioned 3 tubes."_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  // One request and one haptic pulse for two clicks: the ignored click leaves no trace at all.
  EXPECT_EQ(server.received("POST", u"/api/lis/quick/receive-all/7/"_s).size(), 1);
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::selectionClick});
  // The server counts the reload when the request arrives, which is before the screen has the
  // reply. The loaded state is therefore awaited separately before the button is checked.
  ASSERT_TRUE(test::waitUntil([&] { return dossierLoads() == 2; }));
  ASSERT_TRUE(test::waitUntil(
      [&] { return std::holds_alternative<WorkbenchLoaded>(screen->controller().state()); }));
  // Looked up again by name rather than through `receive`, so the check also holds if the reload
  // has rebuilt the button.
  EXPECT_TRUE(child<QPushButton>(screen, "receiveAllButton")->isEnabled());
}

// The wording is not written out here: the test provokes the same error itself and expects the
// screen to show the shared text for it.
TEST_F(LisDossierScreenTest, AFailedButtonShowsTheSharedErrorAndReloadsNothing) {
  LisDossierScreen* screen = openDossier();
  server.on("POST", u"/api/lis/quick/verify-normals/7/"_s, Reply::error(503, u"Busy"_s));
  QString expected;
  try {
    // This direct call also posts to the verify-normals path, so the number of posts says nothing
    // about the button. The test counts dossier loads instead.
    test::await(lis()->verifyNormalResults(u"7"_s));
  } catch (...) {
    expected = netErrorMessage(std::current_exception(), false);
  }
  // Stops here if the call above did not throw, since an empty expectation would prove nothing.
  ASSERT_FALSE(expected.isEmpty());
  QTest::mouseClick(child<QPushButton>(screen, "verifyNormalsButton"), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{expected});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::mediumImpact});
  // Gives an unwanted reload time to reach the server before the count is compared.
  QTest::qWait(50);
  EXPECT_EQ(dossierLoads(), 1);
  EXPECT_TRUE(child<QPushButton>(screen, "verifyNormalsButton")->isEnabled());
}

TEST_F(LisDossierScreenTest, AnAppliedDilutionReloadsTheDossier) {
  LisDossierScreen* screen = openDossier();
  server.on("POST", u"/api/lis/quick/apply-dilution/"_s,
            Reply::json(200, {{"final_reported_value", 70.0}, {"raw_measured", 7.0}}));
  // The first card is the potassium result with id 31, which the posted result_id must match at
  // the end.
  QTest::mouseClick(child<QToolButton>(resultCards(screen)[0], "dilutionButton"), Qt::LeftButton);
  // Searched from the window, because the dialog lies over the page and is not looked for inside
  // the screen.
  auto* dialog = window.findChild<DilutionDialog*>();
  ASSERT_NE(dialog, nullptr);
  // The factor is left as the dialog offers it, so this also needs the default to be valid input.
  QTest::mouseClick(child<QPushButton>(dialog, "applyDilutionButton"), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return dossierLoads() == 2; }));
  EXPECT_EQ(posted(u"/api/lis/quick/apply-dilution/"_s).front()["result_id"], 31);
}

// An id that cannot be read as a number becomes 0, and both screens then show their failure text
// without asking the server.
TEST_F(LisDossierScreenTest, ARouteIdThatIsNoNumberLoadsNothing) {
  auto* screen = qobject_cast<LisDossierScreen*>(open(u"/lis/dossier/abc"_s));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->requisitionId(), 0);
  EXPECT_EQ(child<QLabel>(screen, "dossierFailure")->text(),
            u"Failed to load requisition analytical dossier."_s);
  EXPECT_TRUE(child<QLabel>(screen, "dossierFailure")->isVisible());
  // Refresh must not send a request for requisition 0 either.
  QTest::mouseClick(child<QToolButton>(screen, "refreshButton"), Qt::LeftButton);
  QTest::qWait(50);
  // Looks at requests to every path, not just the dossier's, so a call with a malformed id would
  // show up here too.
  EXPECT_TRUE(server.received().isEmpty());

  auto* report = qobject_cast<CumulativeReportScreen*>(open(u"/lis/report/x"_s));
  ASSERT_NE(report, nullptr);
  QTest::qWait(50);
  EXPECT_EQ(child<QLabel>(report, "reportFailure")->text(),
            u"Failed to compile cumulative report."_s);
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(LisDossierScreenTest, AFailedLoadShowsTheFixedTextAndRefreshRetries) {
  // once() answers the first load only; the lasting reply registered further down serves the
  // retry.
  server.once("GET", kDossier7, Reply::error(500, u"Database offline"_s));
  auto* screen = qobject_cast<LisDossierScreen*>(open(u"/lis/dossier/7"_s));
  ASSERT_TRUE(test::waitUntil(
      [screen] { return std::holds_alternative<WorkbenchError>(screen->controller().state()); }));
  EXPECT_TRUE(child<QLabel>(screen, "dossierFailure")->isVisible());
  server.on("GET", kDossier7, Reply::json(200, dossierJson()));
  QTest::mouseClick(child<QToolButton>(screen, "refreshButton"), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil(
      [screen] { return std::holds_alternative<WorkbenchLoaded>(screen->controller().state()); }));
  // The cards appear after the retry, so the failed first load leaves nothing behind that blocks
  // the list.
  EXPECT_EQ(resultCards(screen).size(), 5u);
}

// Pushing, unlike replacing, keeps the dossier underneath, which canPop() and the way back
// confirm.
TEST_F(LisDossierScreenTest, TheReportActionPushesTheReportOverTheDossier) {
  LisDossierScreen* screen = openDossier();
  server.on("GET", kReport7, Reply::json(200, {{"report_id", "CR-7"}}));
  QTest::mouseClick(child<QToolButton>(screen, "cumulativeReportButton"), Qt::LeftButton);
  EXPECT_EQ(router->location(), u"/lis/report/7"_s);
  EXPECT_TRUE(router->canPop());
  // Read from the same host: the router's change alone has to bring the report forward, without a
  // new open().
  auto* report = qobject_cast<CumulativeReportScreen*>(host->currentPageWidget());
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(test::waitUntil([report] { return !report->isLoading(); }));
  EXPECT_EQ(child<QLabel>(report, "reportReference")->text(), u"Report Reference: CR-7"_s);
  EXPECT_TRUE(child<QToolButton>(report, "backButton")->isVisible());

  // The claim scrubber opens in a sheet over the dossier.
  QTest::mouseClick(child<QToolButton>(report, "backButton"), Qt::LeftButton);
  EXPECT_EQ(router->location(), u"/lis/dossier/7"_s);
  // `screen` is the pointer from before the push, so this step depends on the dossier page having
  // stayed alive under the report.
  QTest::mouseClick(child<QToolButton>(screen, "claimScrubberButton"), Qt::LeftButton);
  EXPECT_NE(window.findChild<BottomSheet*>(), nullptr);
}

// --- the cumulative report ---------------------------------------------------

class CumulativeReportScreenTest : public LisDossierScreenTest {
 protected:
  // Waits for loading to end, not for success, so it serves replies that the screen turns down as
  // well.
  CumulativeReportScreen* openReport(const ServerJson& body) {
    server.on("GET", kReport7, Reply::json(200, body));
    auto* report = qobject_cast<CumulativeReportScreen*>(open(u"/lis/report/7"_s));
    EXPECT_NE(report, nullptr);
    EXPECT_TRUE(test::waitUntil([report] { return !report->isLoading(); }));
    return report;
  }
};

TEST_F(CumulativeReportScreenTest, OnlyFlagNIsGreen) {
  // Without a flag the key is left out altogether rather than sent as null. flag_display is the
  // same F in each row, so the colours can only follow `flag`.
  const auto row = [](const char* analyte, std::optional<const char*> flag) {
    ServerJson r{{"analyte_name", analyte},
                 {"value", "5.1"},
                 {"unit", "mg/dL"},
                 {"reference_range", "3-6"},
                 {"flag_display", "F"}};
    if (flag) r["flag"] = *flag;
    return r;
  };
  // Serology has no results on purpose: it adds a title but no line, so four lines are expected
  // under two departments.
  CumulativeReportScreen* report = openReport(
      {{"report_id", "CR-7"},
       {"patient", {{"full_name", "Amal"}, {"gender", "Female"}, {"age", 34}}},
       {"analytical_results_by_department",
        {{"Chemistry", {row("Glucose", "N"), row("Urea", "H"), row("K", "HH"), row("Na", {})}},
         {"Serology", ServerJson::array()}}}});
  const QList<QWidget*> lines = report->findChildren<QWidget*>(u"resultLine"_s);
  ASSERT_EQ(lines.size(), 4);
  const QColor red(0xD6, 0x3B, 0x3B);
  const QColor green(0x16, 0xC6, 0x0C);
  // Glucose with N is green; H, HH and the missing flag are red. A result without a flag is thus
  // not shown as normal.
  const QColor expected[] = {green, red, red, red};
  for (int i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(child<QLabel>(lines[i], "lineFlag")->property("badgeColor").value<QColor>(),
              expected[i]);
    auto* value = child<QLabel>(lines[i], "lineValue");
    EXPECT_EQ(value->text(), u"5.1 mg/dL"_s);
    // The value turns red along with its badge, but for N it only has to be something other than
    // red, not green.
    EXPECT_EQ(value->palette().color(QPalette::WindowText) == red, expected[i] == red);
    EXPECT_EQ(child<QLabel>(lines[i], "lineRange")->text(), u"Ref: 3-6"_s);
  }
  QStringList departments;
  for (auto* title : report->findChildren<QLabel*>(u"departmentTitle"_s))
    departments << title->text();
  // A department with no results still gets its title, and the order is that of the reply.
  EXPECT_EQ(departments, (QStringList{u"Chemistry"_s, u"Serology"_s}));
  EXPECT_EQ(child<QLabel>(report, "genderAgeLine")->text(), u"Gender/Age: Female / 34"_s);
}

// Labels keep their fixed part when the data is absent. With a gender but no age the line ends
// after the slash, as in "Male / ", and no placeholder is put in.
TEST_F(CumulativeReportScreenTest, MissingPartsLeaveTheirPlacesEmpty) {
  CumulativeReportScreen* report = openReport({{"patient", {{"gender", "Male"}}}});
  EXPECT_EQ(child<QLabel>(report, "genderAgeLine")->text(), u"Gender/Age: Male / "_s);
  EXPECT_EQ(child<QLabel>(report, "patientLine")->text(), u"Patient: "_s);
  EXPECT_EQ(child<QLabel>(report, "reportReference")->text(), u"Report Reference: "_s);
  // Comes from the edition profile and not from the reply, so it is present even for a nearly
  // empty report.
  EXPECT_EQ(child<QLabel>(report, "editionName")->text(), EditionProfile::current().nameEn);
  EXPECT_TRUE(child<QLabel>(report, "resultsHeading")->isVisible());
  // The results heading stays although there is no department card beneath it.
  EXPECT_TRUE(report->findChildren<QWidget*>(u"departmentCard"_s).isEmpty());
}

// The status is 200 but the body is an array. The screen treats this as a failed load, holds no
// report and tells the user on the page, not through the message bar.
TEST_F(CumulativeReportScreenTest, AReplyThatIsNoObjectShowsTheFailureText) {
  CumulativeReportScreen* report = openReport(ServerJson::array());
  EXPECT_FALSE(report->report().has_value());
  EXPECT_TRUE(child<QLabel>(report, "reportFailure")->isVisible());
  EXPECT_TRUE(messages->texts().isEmpty());
}

}  // namespace
}  // namespace hc
