// The surgeon's case list over the finance workspace's surgery cases.

#include "features/acute/ui/surgical_cases_screen.h"

#include "theatre_fixture.h"

#include "features/finance/state/finance_notifier.h"

#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include "support/visible_text_scan.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Feeds the case list from a stubbed finance endpoint and checks how cases are divided between the
// two tabs, what a card shows, and which report its button opens. The show helper stubs the reply,
// sets the route and creates the screen before it waits for the load, so tests start from a filled
// list. Cards are found by object names that end in the case id. Because the list recycles its row
// widgets, the tests also check that a reused card acts on the case it shows now.
class SurgicalCasesScreenTest : public test::TheatreTest {
 protected:
  SurgicalCasesScreen* show(const ServerJson& cases) {
    server.on("GET", "/api/finance/surgery-cases/", Reply::success(cases));
    // The list's own route has to be in place first: the report is opened on top of it, and the
    // tests count two pages afterwards.
    router.go(u"/doctor/surgeries"_s);
    auto* screen = new SurgicalCasesScreen(router, nullptr, &window);
    screen->resize(700, 700);
    screen->show();
    EXPECT_TRUE(test::waitUntil([] {
      // peek can answer null, so both the existence of the notifier and the end of its loading are
      // awaited.
      FinanceNotifier* finance = financeProvider().peek();
      return finance && !finance->state().isLoading;
    }));
    return screen;
  }

  // The cards a tab shows, in order.
  static QStringList cardIds(SurgicalCasesScreen* screen, SurgicalCasesScreen::Tab tab) {
    // Switching tabs takes effect in the layout after the pending events have run, and the rows
    // are read after that.
    screen->tabs()->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    QStringList ids;
    for (QWidget* card : screen->page(tab)->findChild<LazyListView*>()->rowWidgets()) {
      // Skips row widgets that are hidden or are not case cards, so the ids are those of the cards
      // on screen.
      if (card->isVisible() && card->objectName().startsWith(u"surgicalCaseCard_"_s)) {
        ids << card->objectName().mid(QStringLiteral("surgicalCaseCard_").size());
      }
    }
    return ids;
  }
  static QLabel* badgeOf(SurgicalCasesScreen* screen, int id) {
    return screen->findChild<QWidget*>(u"surgicalCaseCard_%1"_s.arg(id))
        ->findChild<QLabel*>(u"caseStatusBadge"_s);
  }
};

// Builds a case as the server sends it. With no status given the key is left out altogether, which
// is different from an empty or null status.
ServerJson caseRow(int id, const char* name, std::optional<const char*> status) {
  ServerJson row{{"id", id},
                 {"patient", {{"patient_id", "p-1"}, {"full_name", "Huda Saleh"}}},
                 {"surgeon_name", "Omar Nasser"},
                 {"name", name},
                 {"date_of_surgery", "2026-03-04"}};
  if (status) row["status"] = *status;
  return row;
}

// The tab follows the exact text: "planned" or a missing status belongs to the first tab,
// everything else to the second. "Planned" with a capital therefore lands among the completed
// cases, although its badge still reads as planned.
TEST_F(SurgicalCasesScreenTest, CasesSplitByTheExactPlannedStatus) {
  auto* screen = show(ServerJson::array(
      {caseRow(1, "Hernia repair", "planned"), caseRow(2, "Appendectomy", "completed"),
       caseRow(3, "Cholecystectomy", "Planned"), caseRow(4, "Tonsillectomy", "cancelled"),
       caseRow(5, "Knee arthroscopy", std::nullopt)}));
  EXPECT_EQ(screen->tabs()->currentIndex(), SurgicalCasesScreen::planned);
  EXPECT_EQ(screen->tabs()->tabText(0), u"مخطط لها (Pre-Op)"_s) << "Arabic by default";
  EXPECT_EQ(cardIds(screen, SurgicalCasesScreen::planned), (QStringList{u"1"_s, u"5"_s}));
  EXPECT_EQ(cardIds(screen, SurgicalCasesScreen::completed), (QStringList{u"2"_s, u"3"_s, u"4"_s}));

  struct Badge {
    int id;
    QString text;
    QColor color;
  };
  // The status through its label, in the interface's language.
  for (const Badge& b : {Badge{2, u"مكتملة"_s, QColor(0x16, 0xC6, 0x0C)},
                         Badge{3, u"مخطط لها"_s, QColor(0xFF, 0x98, 0x00)},
                         Badge{4, u"ملغاة"_s, QColor(0xFF, 0x98, 0x00)},
                         Badge{5, u"مخطط لها"_s, QColor(0xFF, 0x98, 0x00)}}) {
    EXPECT_EQ(badgeOf(screen, b.id)->text(), b.text) << b.id;
    EXPECT_EQ(badgeOf(screen, b.id)->property("accent").value<QColor>(), b.color) << b.id;
  }
  auto* card = screen->findChild<QWidget*>(u"surgicalCaseCard_1"_s);
  // Direction marks that keep mixed Arabic and Latin text in order are invisible but would break a
  // plain comparison, so they are removed first.
  EXPECT_EQ(test::withoutBidiMarks(card->findChild<QLabel*>(u"casePeople"_s)->text()),
            u"المريض: Huda Saleh \u2022 د. Omar Nasser"_s);
  EXPECT_EQ(test::withoutBidiMarks(card->findChild<QLabel*>(u"caseDate"_s)->text()),
            u"2026-03-04"_s);
}

TEST_F(SurgicalCasesScreenTest, ReportButtonOpensTheCaseReportOnTop) {
  // An empty report is enough here, since the test looks at the route and its arguments and not at
  // the report's content.
  server.on("GET", reportPath(2), Reply::success(ServerJson::object()));
  auto* screen = show(ServerJson::array({caseRow(2, "Appendectomy", "completed")}));
  screen->tabs()->setCurrentIndex(SurgicalCasesScreen::completed);
  screen->findChild<QWidget*>(u"surgicalCaseCard_2"_s)
      ->findChild<QPushButton*>(u"operativeReportButton"_s)
      ->click();
  ASSERT_EQ(router.pages().size(), 2u);
  const Page& top = router.currentPage();
  EXPECT_EQ(top.state.path, u"/doctor/surgeries/2/operative-report"_s);
  // The id comes as an integer argument besides being part of the path, and the name travels along
  // with it.
  EXPECT_EQ(top.arguments.integer(u"caseId"_s), 2);
  EXPECT_EQ(top.arguments.text(u"caseName"_s), u"Appendectomy"_s);
}

// A long list builds the cards in view only; a card scrolled far down, bound
// to another case, opens that case's report (by the keyboard too).
TEST_F(SurgicalCasesScreenTest, ALongListBuildsWhatIsInViewAndCardsActOnTheirCase) {
  ServerJson cases = ServerJson::array();
  for (int id = 1; id <= 300; ++id) {
    cases.push_back(caseRow(id, ("Case " + std::to_string(id)).c_str(), "planned"));
  }
  server.on("GET", reportPath(300), Reply::success(ServerJson::object()));
  auto* screen = show(cases);
  QCoreApplication::processEvents();
  auto* list = screen->page(SurgicalCasesScreen::planned)->findChild<LazyListView*>();
  ASSERT_EQ(list->rowCount(), 300);
  // Counts the rows in use and those kept for reuse together, so 300 cases must not lead to 300
  // cards.
  EXPECT_LT(list->boundCount() + list->pooledCount(), 40);

  // Rows count from zero, so row 299 holds case 300.
  QWidget* last = list->scrollToRow(299);
  QCoreApplication::processEvents();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->objectName(), u"surgicalCaseCard_300"_s);
  // Scrolling to the end must reuse widgets; if it built new ones for the rows passed, the total
  // would grow beyond the limit.
  EXPECT_LT(list->boundCount() + list->pooledCount(), 40);
  auto* report = last->findChild<QPushButton*>(u"operativeReportButton"_s);
  report->setFocus();
  // Space presses the focused button, which covers operation by keyboard. The arguments checked
  // next would show an old id if the reused card kept the case it was first built for.
  QTest::keyClick(report, Qt::Key_Space);
  ASSERT_EQ(router.pages().size(), 2u);
  EXPECT_EQ(router.currentPage().arguments.integer(u"caseId"_s), 300);
  EXPECT_EQ(router.currentPage().arguments.text(u"caseName"_s), u"Case 300"_s);
}

// Each tab has its own empty label, so both pages are checked. The language is set before the
// screen is created.
TEST_F(SurgicalCasesScreenTest, EmptyListSaysSoOnBothPages) {
  setLanguage("en");
  auto* screen = show(ServerJson::array());
  for (auto tab : {SurgicalCasesScreen::planned, SurgicalCasesScreen::completed}) {
    auto* empty = screen->page(tab)->findChild<QLabel*>(u"surgicalCasesEmpty"_s);
    ASSERT_NE(empty, nullptr) << tab;
    EXPECT_EQ(empty->text(), u"No surgical cases found."_s);
  }
  EXPECT_EQ(screen->findChild<QLabel*>(u"surgicalCasesTitle"_s)->text(),
            u"Surgical Suite & Operative Reports"_s);
}

}  // namespace
}  // namespace hc
