// The pathology work list against the loopback server: the reading of
// cases, the search, the wide and narrow layouts and the sign-out.

#include "features/lab_services/ui/pathology_screen.h"

#include "core/errors.h"
#include "features/lab_services/data/pathology_repository.h"
#include "features/lab_services/ui/pathology_case_detail_panel.h"
#include "features/lab_services/ui/pathology_sign_out_sheet.h"
#include "lab_services_test_fixture.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Feeds pathology cases to the client through canned server replies and checks the parsed records,
// the search function and the screen with its sheets. caseJson builds a reply body, the server's
// route hands it out, and the repository turns it into PathologyCase records, which the screen
// counts under a pending and a signed-out tab. A route has to be in place before the screen is
// built, because the screen loads without being asked. The shared window is the parent of the
// screens, and messages collects what the user is told.
ServerJson caseJson(ServerJson id, const char* number, const char* history,
                    ServerJson signedOut = nullptr) {
  ServerJson c{{"id", id},
               {"case_number", number},
               {"clinical_history", history},
               {"preop_diagnosis", "Breast mass"},
               {"final_diagnosis", "Fibroadenoma"}};
  // Null leaves the key out, while an empty string is still sent, so a test can tell an absent
  // sign-out date from a blank one.
  if (!signedOut.is_null()) c["signed_out_at"] = signedOut;
  return c;
}

class PathologyScreenTest : public test::LabServicesTest {
 protected:
  std::shared_ptr<PathologyRepository> pathology() {
    return serviceLocator().get<PathologyRepository>();
  }
  // Returns once the first load has ended, so callers can read cases() at once. The default width
  // of 1100 lies on the wide side of the 900 boundary. The window owns the screen as its Qt
  // parent.
  PathologyScreen* show(const ServerJson& reply, int width = 1100) {
    server.on("GET", u"/api/lis/pathology/cases/"_s, Reply::json(200, reply));
    window.resize(width, 760);
    auto* screen = new PathologyScreen(pathology(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    // EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a pointer.
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }
  // Polls until the list has bound the expected number of cards. On a timeout it hands back what
  // it found last, so the caller has to check the size before indexing.
  std::vector<QWidget*> cards(PathologyScreen* screen, size_t expected) {
    auto* list = screen->findChild<LazyListView*>(u"pathologyList"_s);
    std::vector<QWidget*> found;
    test::waitUntil([&] {
      found = slotCards(*list);
      return found.size() == expected;
    });
    return found;
  }
};

TEST_F(PathologyScreenTest, CasesReadTheSameBareOrUnderResults) {
  // One odd value per case: an id as digits in text reads as 12, the text "x" and a missing id
  // both read as 0, and a blank or unreadable sign-out date leaves the case pending.
  const ServerJson list = ServerJson::array({caseJson("12", "AP-1", "a"),
                                             caseJson("x", "AP-2", "b", ""),
                                             {{"case_number", "AP-3"}},
                                             caseJson(4, "AP-4", "c", "not a date"),
                                             caseJson(5, "AP-5", "d", "2026-03-02T10:00:00Z")});
  for (const ServerJson& reply : {list, ServerJson{{"results", list}}}) {
    server.on("GET", u"/api/lis/pathology/cases/"_s, Reply::json(200, reply));
    const std::vector<PathologyCase> cases = test::await(pathology()->fetchPathologyCases());
    ASSERT_EQ(cases.size(), 5u);
    EXPECT_EQ(cases[0].id, 12);
    EXPECT_EQ(cases[1].id, 0);
    EXPECT_EQ(cases[2].id, 0);
    EXPECT_FALSE(cases[1].isSignedOut());
    EXPECT_FALSE(cases[3].isSignedOut());
    EXPECT_TRUE(cases[4].isSignedOut());
  }
  // An object without "results" reads as an empty list, but a body that is a bare string is a
  // format error. The two must stay apart, or a malformed reply would look like an empty work
  // list.
  server.on("GET", u"/api/lis/pathology/cases/"_s, Reply::json(200, {{"data", list}}));
  EXPECT_TRUE(test::await(pathology()->fetchPathologyCases()).empty());
  server.on("GET", u"/api/lis/pathology/cases/"_s, Reply::json(200, "text"));
  EXPECT_THROW(test::await(pathology()->fetchPathologyCases()), FormatError);
}

TEST_F(PathologyScreenTest, TheSearchLooksAtNumberPreopAndHistoryOnly) {
  PathologyCase c = PathologyCase::fromJson(caseJson(1, "AP-2026-7", "smoker, chronic cough"));
  // Set on the record itself so that "nodule" has something to hit if the search ever widened.
  // "fibroadenoma" does the same job through the final diagnosis that caseJson fills in.
  c.grossDescription = u"grey nodule"_s;
  // " ap-2026 " finds "AP-2026-7", so the query is trimmed and compared without regard to case. An
  // empty query matches.
  for (const auto& [query, found] : {std::pair{u"SMOKER"_s, true},
                                     {u" ap-2026 "_s, true},
                                     {u"breast"_s, true},
                                     {u"fibroadenoma"_s, false},
                                     {u"nodule"_s, false},
                                     {u""_s, true}}) {
    EXPECT_EQ(pathologyCaseMatches(c, query), found) << query.toStdString();
  }
  PathologyScreen* screen = show(ServerJson::array(
      {caseJson(1, "AP-1", "smoker"), caseJson(2, "AP-2", "none", "2026-03-02T10:00:00Z")}));
  auto* tabs = screen->findChild<QTabBar*>(u"pathologyTabs"_s);
  EXPECT_EQ(tabs->tabText(0), u"Pending (1)"_s);
  EXPECT_EQ(tabs->tabText(1), u"Signed Out (1)"_s);
  // The tab counts follow the search: just the pending case has "smoker" in its history, so the
  // signed-out count drops from 1 to 0.
  type(u"pathologySearch"_s, u"SMOKER"_s);
  EXPECT_EQ(tabs->tabText(1), u"Signed Out (0)"_s);
  type(u"pathologySearch"_s, u"Fibroadenoma"_s);
  EXPECT_EQ(tabs->tabText(0), u"Pending (0)"_s);
}

TEST_F(PathologyScreenTest, WideFromNineHundredNarrowBelowOpensTheDetailsSheet) {
  PathologyScreen* wide =
      show(ServerJson::array({caseJson(1, "AP-1", "a"), caseJson(2, "AP-2", "b")}), 900);
  ASSERT_TRUE(test::waitUntil([wide] { return wide->isWide(); }));
  EXPECT_NE(wide->findChild<PathologyCaseDetailPanel*>(), nullptr);
  // In the wide layout a selection fills the panel beside the list, so no sheet may open over it.
  wide->select(wide->cases()[1]);
  EXPECT_EQ(wide->selected()->id, 2);
  EXPECT_EQ(window.findChildren<BottomSheet*>().size(), 0);
  // Removed before the second screen is built, so that the window holds one screen at a time.
  delete wide;

  // 899 is the first width below the boundary, one pixel under the 900 that counted as wide.
  PathologyScreen* narrow = show(ServerJson::array({caseJson(1, "AP-1", "a")}), 899);
  ASSERT_FALSE(narrow->isWide());
  const std::vector<QWidget*> shown = cards(narrow, 1);
  ASSERT_EQ(shown.size(), 1u);
  QTest::mouseClick(shown[0], Qt::LeftButton);
  ASSERT_TRUE(
      test::waitUntil([this] { return child<QWidget>(u"pathologyDetailsSheet"_s) != nullptr; }));
}

TEST_F(PathologyScreenTest, SignOutNeedsTheTickAndADiagnosisAndMovesTheCase) {
  // The 100 ms delay keeps the request running long enough to see the button disabled after the
  // click. The GET route goes on answering with the unsigned case, so the signed state checked
  // below cannot come from a reload.
  server.on("POST", u"/api/lis/pathology/cases/12/sign-out/"_s,
            Reply::json(200, caseJson(12, "AP-12", "a", "2026-03-02T10:00:00Z"))
                .after(std::chrono::milliseconds(100)));
  PathologyScreen* screen = show(ServerJson::array({caseJson(12, "AP-12", "a")}));
  screen->openSignOut(screen->cases().front());
  auto* findings = child<QPlainTextEdit>(u"microscopicFindingsField"_s);
  EXPECT_TRUE(findings->toPlainText().isEmpty());
  auto* diagnosis = child<QPlainTextEdit>(u"finalDiagnosisField"_s);
  auto* commit = child<QAbstractButton>(u"commitSignOutButton"_s);
  // The box is ticked while the diagnosis is blank, which shows that the tick alone does not
  // enable the button and that spaces do not count as a diagnosis.
  diagnosis->setPlainText(u"   "_s);
  child<QCheckBox>(u"certifySignOut"_s)->setChecked(true);
  EXPECT_FALSE(commit->isEnabled());
  diagnosis->setPlainText(u"  Invasive ductal carcinoma, Grade II \n"_s);
  ASSERT_TRUE(commit->isEnabled());
  commit->click();
  EXPECT_FALSE(commit->isEnabled());
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last().background, successMessageColor());
  // Comparing the whole list of bodies proves three things at once: one request was sent, the
  // diagnosis was trimmed, and the empty microscopic findings were left out instead of being sent
  // as "".
  EXPECT_EQ(
      bodies("POST", u"/api/lis/pathology/cases/12/sign-out/"_s),
      (std::vector<ServerJson>{{{"final_diagnosis", "Invasive ductal carcinoma, Grade II"}}}));
  EXPECT_TRUE(screen->cases().front().isSignedOut());
  auto* tabs = screen->findChild<QTabBar*>(u"pathologyTabs"_s);
  EXPECT_EQ(tabs->tabText(1), u"Signed Out (1)"_s);
  ASSERT_TRUE(test::waitUntil(
      [screen] { return screen->findChild<QLabel*>(u"signedOutBadge"_s) != nullptr; }));
}

TEST_F(PathologyScreenTest, AFailedSignOutKeepsTheSheetAndTheList) {
  server.on("POST", u"/api/lis/pathology/cases/12/sign-out/"_s, Reply::error(500, u"down"_s));
  PathologyScreen* screen = show(ServerJson::array({caseJson(12, "AP-12", "a")}));
  screen->openSignOut(screen->cases().front());
  // The diagnosis is not touched here, yet the request goes out, so the sheet opens with the
  // case's own "Fibroadenoma" already filled in.
  child<QCheckBox>(u"certifySignOut"_s)->setChecked(true);
  click(u"commitSignOutButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_TRUE(messages->last().text.startsWith(u"Error signing out case: "_s));
  EXPECT_NE(child<PathologySignOutSheet>(u"pathologySignOutSheet"_s), nullptr);
  EXPECT_FALSE(screen->cases().front().isSignedOut());
  // The button must come back after the failure, otherwise the user could not try again from the
  // open sheet.
  EXPECT_TRUE(child<QAbstractButton>(u"commitSignOutButton"_s)->isEnabled());
}

// Builds the screen by hand because show() would register a successful reply over the failing one.
TEST_F(PathologyScreenTest, AFailedLoadShowsTheErrorWithRetry) {
  server.on("GET", u"/api/lis/pathology/cases/"_s, Reply::error(500, u"down"_s));
  window.resize(1100, 760);
  auto* screen = new PathologyScreen(pathology(), &window);
  screen->setGeometry(window.rect());
  screen->show();
  ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
  EXPECT_TRUE(child<QWidget>(u"pathologyRetry"_s)->isVisibleTo(screen));
  server.on("GET", u"/api/lis/pathology/cases/"_s,
            Reply::json(200, ServerJson::array({caseJson(1, "AP-1", "a")})));
  click(u"pathologyRetry"_s);
  // Waits for the case and not for isLoading(), which is already false before the retry starts and
  // could end the wait too early.
  ASSERT_TRUE(test::waitUntil([screen] { return screen->cases().size() == 1; }));
  // The first case is selected without a click.
  EXPECT_EQ(screen->selected()->id, 1);
}

}  // namespace
}  // namespace hc
