// The distributor board's onboarded clinics and suppliers tabs, driven as a
// user would over the loopback server through the real notifier: the cards,
// the empty texts and the switches.

#include "features/partners/ui/onboarded_tabs.h"
#include "features/partners/distributor_fixture.h"
#include "features/partners/ui/distributor_board_screen.h"
#include "shell/navigation/route_table.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/separated_list_view.h"
#include "support/recording_message_bar.h"
#include "support/visible_text_scan.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <chrono>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// Opens the distributor board on one of its two onboarded tabs. The tab builders are process-wide,
// so they are registered for each test and cleared again afterwards.
class OnboardedTabsTest : public test::DistributorFixture {
 protected:
  OnboardedTabsTest() { registerOnboardedTabs(); }
  ~OnboardedTabsTest() override {
    DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::clinics, {});
    DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::suppliers, {});
  }

  // The same number selects the tab in the bar and names its builder and view. The board opens
  // before any data is fetched, so the tests also cover a tab filling up while it is on screen.
  std::unique_ptr<DistributorBoardScreen> openBoard(int tab) {
    auto board = std::make_unique<DistributorBoardScreen>(router, distributor.get());
    board->resize(900, 800);
    board->show();
    board->tabBar()->setCurrentIndex(tab);
    return board;
  }
  // Gives null when the view at that position is not an onboarded list, for example when no
  // builder was registered.
  static OnboardedListTab* tabOf(DistributorBoardScreen& board, int tab) {
    return qobject_cast<OnboardedListTab*>(board.tabView(tab));
  }
  // A missing label gives "<missing>", so the comparison fails with a readable text.
  static QString text(QWidget* card, const char* name) {
    auto* label = card->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? test::withoutBidiMarks(label->text()) : u"<missing>"_s;
  }

  Router router{appRouterConfig({{true, u"DISTRIBUTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
};

TEST_F(OnboardedTabsTest, EmptyListsShowOnlyTheHeaderAndTheirText) {
  serveDashboard(Json::object());
  auto board = openBoard(DistributorBoardScreen::clinics);
  fetch();
  struct Expected {
    int tab;
    QString title, button, empty;
  };
  for (const Expected& e :
       {Expected{DistributorBoardScreen::clinics, u"Onboarded Facility Network"_s,
                 u"Onboard Clinic"_s, u"No clinics registered yet."_s},
        Expected{DistributorBoardScreen::suppliers, u"Onboarded Suppliers Registry"_s,
                 u"Onboard Supplier"_s, u"No suppliers registered yet."_s}}) {
    SCOPED_TRACE(e.tab);
    // isVisible() is true only if all the parents are visible too, so the tab must be the current
    // one before its texts are checked.
    board->tabBar()->setCurrentIndex(e.tab);
    OnboardedListTab* tab = tabOf(*board, e.tab);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->title()->text(), e.title);
    EXPECT_EQ(tab->onboardButton()->text(), e.button);
    EXPECT_TRUE(tab->emptyText()->isVisible());
    EXPECT_EQ(tab->emptyText()->text(), e.empty);
    EXPECT_FALSE(tab->list()->isVisible());
    EXPECT_TRUE(tab->cards().isEmpty());
  }

  // The first row that arrives replaces the text.
  serveDashboard(demoPayload());
  // The board stays open; the second fetch has to update the tabs that already exist.
  fetch();
  OnboardedListTab* suppliers = tabOf(*board, DistributorBoardScreen::suppliers);
  // The loop ended on the suppliers tab, so it is still the current one. The text is hidden
  // because a row arrived, not because its tab is in the background.
  EXPECT_FALSE(suppliers->emptyText()->isVisible());
  ASSERT_EQ(suppliers->cards().size(), 1);
}

TEST_F(OnboardedTabsTest, ClinicCardsShowProgressAndCountsInTheQualificationColour) {
  Json payload = demoPayload();
  // One clinic is below the targets and still active, the other is past them, qualified and
  // suspended. That separates the qualification colour from the switch, which follows is_active.
  payload["clinics_data"] = Json::array({Json{{"id", 7},
                                              {"name", "Al-Noor Clinic"},
                                              {"phone", "777100200"},
                                              {"facility_type", "clinic"},
                                              {"patient_count", 58},
                                              {"pos_days", 12},
                                              {"progress", 57.6},
                                              {"is_qualified", false},
                                              {"is_active", true}},
                                         Json{{"id", 8},
                                              {"name", "Saba Hospital"},
                                              {"phone", "733"},
                                              {"facility_type", "hospital"},
                                              {"patient_count", 240},
                                              {"pos_days", 45},
                                              {"progress", 130},
                                              {"is_qualified", true},
                                              {"is_active", false}}});
  serveDashboard(payload);
  auto board = openBoard(DistributorBoardScreen::clinics);
  fetch();
  const QList<QWidget*> cards = tabOf(*board, DistributorBoardScreen::clinics)->cards();
  ASSERT_EQ(cards.size(), 2);

  struct Expected {
    QString name, line, progress;
    double fraction;
    QColor colour;
    QString patients, days;
    bool active;
  };
  // The label rounds the progress and the bar takes it as a fraction: 57.6 gives "58%" and 0.576.
  // Past the target the label goes on to "130%" while the bar stops at 1.0. The colour is green
  // once qualified and blue before.
  const Expected expected[] = {
      {u"Al-Noor Clinic"_s, u"777100200 • CLINIC"_s, u"58%"_s, 0.576, QColor(0x00, 0x88, 0xFE),
       u"58/100 Patients"_s, u"12/30 Active POS Days"_s, true},
      {u"Saba Hospital"_s, u"733 • HOSPITAL"_s, u"130%"_s, 1.0, QColor(0x16, 0xC6, 0x0C),
       u"240/100 Patients"_s, u"45/30 Active POS Days"_s, false}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Expected& e = expected[i];
    EXPECT_EQ(text(cards[i], "clinicName"), e.name);
    EXPECT_EQ(text(cards[i], "clinicLine"), e.line);
    EXPECT_EQ(text(cards[i], "clinicMilestones"), u"Qualification Milestones:"_s);
    EXPECT_EQ(text(cards[i], "clinicProgress"), e.progress);
    auto* bar = cards[i]->findChild<MilestoneBar*>(u"clinicBar"_s);
    EXPECT_DOUBLE_EQ(bar->fraction(), e.fraction);
    EXPECT_EQ(bar->colour(), e.colour);
    // The percentage is drawn in the same colour as the bar, so both have to change together.
    EXPECT_EQ(
        cards[i]->findChild<QLabel*>(u"clinicProgress"_s)->palette().color(QPalette::WindowText),
        e.colour);
    EXPECT_EQ(text(cards[i], "clinicPatients"), e.patients);
    EXPECT_EQ(text(cards[i], "clinicPosDays"), e.days);
    EXPECT_EQ(cards[i]->findChild<QCheckBox*>(u"clinicSwitch"_s)->isChecked(), e.active);
  }
}

TEST_F(OnboardedTabsTest, SupplierCardsNameTheirContact) {
  Json payload = demoPayload();
  payload["my_suppliers"] = Json::array({Json{{"id", 3},
                                              {"name", "Saba Pharma"},
                                              {"contact_person", "Ali Saleh"},
                                              {"phone", "777300310"},
                                              {"is_active", false}}});
  serveDashboard(payload);
  auto board = openBoard(DistributorBoardScreen::suppliers);
  fetch();
  const QList<QWidget*> cards = tabOf(*board, DistributorBoardScreen::suppliers)->cards();
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(text(cards[0], "supplierName"), u"Saba Pharma"_s);
  // The contact's name and the phone share one line, joined by a bullet.
  EXPECT_EQ(text(cards[0], "supplierContact"), u"Contact: Ali Saleh • 777300310"_s);
  EXPECT_FALSE(cards[0]->findChild<QCheckBox*>(u"supplierSwitch"_s)->isChecked());
}

// A switch sends one toggle, is held while it runs and then shows what the
// reloaded list says; a refused toggle leaves it as it was.
TEST_F(OnboardedTabsTest, ASwitchWaitsForItsToggleAndFollowsTheReloadedList) {
  struct Case {
    int tab;
    const char* switchName;
    const char* listKey;
    QString path;
  };
  // The ids in the paths, 7 and 3, are those of the first clinic and the first supplier in the
  // demo payload.
  for (const Case& c : {Case{DistributorBoardScreen::clinics, "clinicSwitch", "clinics_data",
                             u"/api/partners/distributor/ajax/toggle-clinic/7/"_s},
                        Case{DistributorBoardScreen::suppliers, "supplierSwitch", "my_suppliers",
                             u"/api/partners/distributor/ajax/toggle-supplier/3/"_s}}) {
    SCOPED_TRACE(c.switchName);
    Json payload = demoPayload();
    // Sets the flag on the first row explicitly, so the test starts from a switch that is on
    // whatever the demo payload says.
    payload[c.listKey][0]["is_active"] = true;
    serveDashboard(payload);
    auto board = openBoard(c.tab);
    fetch();
    OnboardedListTab* tab = tabOf(*board, c.tab);
    // Looks the switch up again on each call, because a reload may replace the cards and leave an
    // older pointer dangling.
    const auto currentSwitch = [&] {
      return tab->cards().value(0)->findChild<QCheckBox*>(QString::fromLatin1(c.switchName));
    };
    ASSERT_TRUE(currentSwitch()->isChecked());

    // The delay keeps the toggle running while the held switch is checked.
    server.on("POST", c.path, Reply::success(nullptr).after(200ms));
    // The changed list is served before the click, so the reload that follows the toggle already
    // finds the new flag.
    payload[c.listKey][0]["is_active"] = false;
    serveDashboard(payload);
    QCheckBox* box = currentSwitch();
    box->click();
    EXPECT_TRUE(box->isChecked()) << "it shows the server's flag, not the click";
    EXPECT_FALSE(box->isEnabled()) << "no second toggle while one runs";
    // A disabled box ignores the click; the request count of 1 below confirms it.
    box->click();
    // The switch is enabled again only after the toggle has ended, and by then it must show the
    // flag from the reloaded list.
    ASSERT_TRUE(waitUntil([&] { return currentSwitch() && currentSwitch()->isEnabled(); }));
    EXPECT_FALSE(currentSwitch()->isChecked()) << "the reloaded list";
    EXPECT_EQ(server.received("POST", c.path).size(), 1);

    // Replaces the successful reply for the same path. The served list still says false, so the
    // switch must stay off and the server's own message must appear once.
    server.on("POST", c.path, Reply::error(400, u"Locked by HQ."_s));
    messages->clear();
    currentSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return currentSwitch()->isEnabled(); }));
    EXPECT_FALSE(currentSwitch()->isChecked()) << "a refused toggle changes nothing";
    QCoreApplication::processEvents();
    EXPECT_EQ(messages->texts(), QStringList{u"Locked by HQ."_s});
    // Empties the server's record so that the next case starts counting from zero.
    server.clearReceived();
  }
}

}  // namespace
}  // namespace hc
