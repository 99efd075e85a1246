// The downline's widgets driven as a user would: the agent tree node inside
// the shell's downline list, the adjust-commission dialog, and the hire
// sub-distributor dialog over the loopback server and a geography catalogue
// of the test's own.

#include "features/partners/distributor_fixture.h"
#include "features/partners/partners_fixture.h"
#include "features/partners/state/supervisor_matrix_notifier.h"
#include "features/partners/ui/adjust_commission_dialog.h"
#include "features/partners/ui/agent_tree_node.h"
#include "features/partners/ui/distributor_board_screen.h"
#include "features/partners/ui/downline_tab.h"
#include "features/partners/ui/hire_sub_distributor_dialog.h"
#include "features/partners/ui/supervisor_credentials_dialog.h"
#include "features/partners/ui/supervisor_matrix_screen.h"

#include "core/geography/geography_notifier.h"
#include "core/i18n/locale_notifier.h"
#include "core/service_locator.h"
#include "shell/navigation/route_table.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/location_hierarchy_picker.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "support/await.h"
#include "support/recording_message_bar.h"
#include "support/visible_text_scan.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::Reply;
using test::ServerJson;
using test::waitUntil;

// Builds one agent as the tree endpoint sends it. The figures mix kinds: team_sales is a number
// and override_earnings a string, so a tile must read both, giving "1500.0 YER" and "75.5 YER".
// The cut of 20 appears as "20.0%" on the tile and as "20.0" in the adjust dialog.
Json treeAgent(long long id, const char* name, Json children = Json::array()) {
  return Json{{"id", id},
              {"name", name},
              {"cut_percentage", 20},
              {"team_sales", 1500},
              {"override_earnings", "75.5"},
              {"children", std::move(children)}};
}

QString labelText(const QWidget* w, const char* name) {
  const auto* label = w->findChild<QLabel*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
  if (!label) label = w->findChild<QLabel*>(QLatin1String(name));
  return label ? label->text() : u"<none>"_s;
}

// The tile's own labels (not a child node's).
// A line of the node as read, without its direction marks.
QString tileText(const AgentTreeNode* node, const char* name) {
  // Searching from tile() rather than from the node keeps the labels of nested child nodes out of
  // the result.
  return test::withoutBidiMarks(labelText(node->tile(), name));
}

// Puts agent lists into one window and records the JSON that each callback hands over: toggled for
// the suspend or activate action, edited for the adjust action. The language and the node factory
// are process-wide, so the constructor sets them and the destructor puts them back.
class DownlineTreeTest : public ::testing::Test {
 protected:
  // The node's English texts; the Arabic ones are the screenshots' to show.
  DownlineTreeTest() {
    // Awaited so that English is in force before a node reads its texts.
    test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
    // The setter returns the factory it replaces, which the destructor reinstalls. The slot is
    // emptied first, then the area's own factory is registered.
    previous_ = setAgentTreeNodeFactory({});
    registerAgentTreeNode();
    window.resize(700, 900);
    new QVBoxLayout(&window);
  }
  ~DownlineTreeTest() override {
    setAgentTreeNodeFactory(std::move(previous_));
    test::await(LocaleNotifier::instance().setLanguage(u"ar"_s));
  }

  // The window owns the returned list. Lists from earlier calls in the same test stay in the
  // layout beside the new one, so a test must use the pointer it got last. Events are processed so
  // that the layout has taken effect before the caller looks.
  AgentTreeList* show(const Json& root) {
    auto* list = new AgentTreeList(
        root, [this](const Json& a) { toggled.push_back(a); },
        [this](const Json& a) { edited.push_back(a); }, &window);
    window.layout()->addWidget(list);
    window.show();
    QCoreApplication::processEvents();
    return list;
  }

  QWidget window;
  std::vector<Json> toggled;
  std::vector<Json> edited;

 private:
  AgentTreeNodeFactory previous_;
};

TEST_F(DownlineTreeTest, TopLevelOpensWithItsChildrenClosedAndALeafEndsTheDownline) {
  // Two shapes of an empty tree: a root with no "children" key at all, and one whose list is
  // empty. Both must give the same text and no rows.
  for (const Json& empty : {Json{{"name", "Root"}}, Json{{"children", Json::array()}}}) {
    AgentTreeList* list = show(empty);
    EXPECT_TRUE(list->rows().isEmpty());
    EXPECT_EQ(labelText(list, "agentTreeEmpty"), u"No downline agents hired yet."_s);
  }

  // The root is only a container: its children become the rows, so this tree has one row, Amal,
  // with Badr and Ziad inside it.
  AgentTreeList* list = show(Json{
      {"children", Json::array({treeAgent(
                       1, "Amal", Json::array({treeAgent(2, "Badr"), treeAgent(3, "Ziad")}))})}});
  ASSERT_EQ(list->rows().size(), 1);
  // The cast succeeds only if the factory registered in the constructor built the row.
  auto* top = qobject_cast<AgentTreeNode*>(list->rows()[0]);
  ASSERT_NE(top, nullptr) << "the shell's list draws the area's nodes";
  EXPECT_TRUE(top->isExpanded());
  ASSERT_EQ(top->childNodes().size(), 2);
  for (AgentTreeNode* child : top->childNodes()) {
    EXPECT_EQ(child->depth(), 1);
    EXPECT_FALSE(child->isExpanded());
    EXPECT_TRUE(child->childNodes().isEmpty());
  }
  EXPECT_EQ(tileText(top, "agentName"), u"Amal"_s);
  EXPECT_EQ(tileText(top, "agentCutBadge"), u"20.0%"_s);
  EXPECT_EQ(tileText(top, "agentTeamVolume"), u"Team Vol: 1500.0 YER"_s);
  EXPECT_EQ(tileText(top, "agentOverrides"), u"Overrides: 75.5 YER"_s);

  AgentTreeNode* leaf = top->childNodes()[0];
  // The end text does not exist until the leaf is first opened, so the lookup gives null here and
  // is repeated after the click.
  EXPECT_EQ(leaf->findChild<QLabel*>(u"agentEndOfDownline"_s), nullptr);
  QTest::mouseClick(leaf->tile(), Qt::LeftButton);
  EXPECT_TRUE(leaf->isExpanded());
  auto* end = leaf->findChild<QLabel*>(u"agentEndOfDownline"_s);
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->isVisible());
  EXPECT_EQ(end->text(), u"End of downline."_s);
  // Closing the parent hides its children without destroying them; leaf is still read after the
  // click.
  QTest::mouseClick(top->tile(), Qt::LeftButton);
  EXPECT_FALSE(top->isExpanded());
  EXPECT_FALSE(leaf->isVisible());
}

// Checks the defaults for missing fields and the menu: no name gives an empty text, no figures
// give 0.0, and no is_active flag counts as active. Only the second agent carries an explicit
// false.
TEST_F(DownlineTreeTest, ActiveStateMenuAndActionsOfANode) {
  Json bare{{"id", 9}};  // no name, figures or flag
  Json suspended = treeAgent(4, "Nabil");
  suspended["is_active"] = false;
  AgentTreeList* list = show(Json{{"children", Json::array({bare, suspended})}});
  auto* active = qobject_cast<AgentTreeNode*>(list->rows()[0]);
  auto* off = qobject_cast<AgentTreeNode*>(list->rows()[1]);
  ASSERT_TRUE(active && off);

  EXPECT_TRUE(active->isActive());
  EXPECT_EQ(active->toggleAction()->text(), u"Suspend Agent"_s);
  EXPECT_EQ(tileText(active, "agentName"), QString());
  EXPECT_EQ(tileText(active, "agentTeamVolume"), u"Team Vol: 0.0 YER"_s);
  EXPECT_EQ(
      active->tile()->findChild<QLabel*>(u"agentName"_s)->palette().color(QPalette::WindowText),
      QColor(Qt::white));
  EXPECT_FALSE(off->isActive());
  EXPECT_EQ(off->toggleAction()->text(), u"Activate Agent"_s);
  // The test pins white for an active agent and asks only for some other colour for a suspended
  // one.
  EXPECT_NE(off->tile()->findChild<QLabel*>(u"agentName"_s)->palette().color(QPalette::WindowText),
            QColor(Qt::white));
  const QList<QAction*> entries = active->menu()->actions();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0]->text(), u"Adjust Commission"_s);

  // The callback receives the agent's whole JSON as it came, so even a node with nothing but an id
  // is handed over unchanged.
  active->toggleAction()->trigger();
  ASSERT_EQ(toggled.size(), 1u) << "the toggle goes at once";
  EXPECT_EQ(toggled[0], bare);
  off->adjustAction()->trigger();
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(wholeNumberOr(edited[0], "id"), 4);

  // While an agent action runs, a second one cannot start.
  window.setProperty(kAgentActionsBusy, true);
  // The busy flag sits on the window, not on the node, and the menu takes it into account when it
  // is about to open. The signal is sent by hand because the test never pops the menu up.
  Q_EMIT active->menu()->aboutToShow();
  EXPECT_FALSE(active->toggleAction()->isEnabled());
  EXPECT_FALSE(active->adjustAction()->isEnabled());
  // Qt ignores trigger() on a disabled action, so the count must stay at 1.
  active->toggleAction()->trigger();
  EXPECT_EQ(toggled.size(), 1u);
  window.setProperty(kAgentActionsBusy, false);
  Q_EMIT active->menu()->aboutToShow();
  EXPECT_TRUE(active->toggleAction()->isEnabled());
}

// The indent must be at the left even when the layout is mirrored for Arabic.
TEST_F(DownlineTreeTest, IndentRunsFromTheLeftInBothLanguages) {
  for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    // Set before the node is created; a child widget takes its direction from its parent unless it
    // has its own.
    window.setLayoutDirection(direction);
    // The node lives on the stack though the window is its parent. It is destroyed at the end of
    // each pass and leaves the parent's child list then, so the window does not delete it again.
    AgentTreeNode node(treeAgent(1, "Deep"), 3, {}, {}, &window);
    node.resize(600, node.sizeHint().height());
    node.show();
    QCoreApplication::processEvents();
    // Depth 3 gives 72 pixels, which is 24 for each level. The right edge is 599 because
    // QRect::right() is left + width - 1, so in a node 600 wide the card reaches the far edge.
    EXPECT_EQ(node.card()->geometry().left(), 72) << direction;
    EXPECT_EQ(node.card()->geometry().right(), 599) << direction;
  }
}

// The geography of the hire tests: Yemen (Sana'a > Old City > Bab al-Yemen)
// and Oman.
ServerJson hireGeography() {
  // Makes one place, using the same text for both languages. The key names the list of the next
  // level down; a null key leaves the list out, as for the lowest level.
  auto place = [](int id, const char* en, const char* key, ServerJson children) {
    ServerJson p{{"id", id}, {"name_en", en}, {"name_ar", en}};
    if (key) p[key] = std::move(children);
    return p;
  };
  // Ids grow tenfold with each level (1, 10, 100, 1000), so a request body shows at once which
  // level an id came from. Yemen comes first and is therefore the country the picker starts with.
  return ServerJson::array(
      {place(1, "Yemen", "governorates",
             {place(10, "Sana'a", "regions",
                    {place(100, "Old City", "subregions",
                           {place(1000, "Bab al-Yemen", nullptr, nullptr)})})}),
       place(2, "Oman", "governorates", {place(20, "Muscat", "regions", ServerJson::array())})});
}

// Holds what the dialogs need: a supervisor notifier for the hire, one geography with places and
// one without, and a shown window to open sheets in. The server and the client come from the base
// fixture.
class DownlineDialogsTest : public test::PartnersFixture {
 protected:
  DownlineDialogsTest() {
    // With no animation, a sheet opens and closes without the tests having to wait for it to
    // slide.
    BottomSheet::setAnimationDuration(0);
    server.on("GET", u"/api/catalog/geography/"_s, Reply::success(hireGeography()));
    server.on("GET", u"/api/partners/supervisor/matrix/"_s, Reply::success(ServerJson::object()));
    // Fills geography before a dialog can open. noPlaces is never synced, which is what makes it
    // the case without a territory.
    await(geography.syncGeographyTree(openCacheBox(kGeographyCacheBox)));
    window.resize(900, 1000);
    window.show();
  }
  // Hides the window and lets pending events run while the notifiers and the server still exist.
  ~DownlineDialogsTest() override {
    window.hide();
    QCoreApplication::processEvents();
  }

  // Opens the dialog in a sheet, as its openers do.
  HireSubDistributorDialog* open(GeographyNotifier& places, std::function<void()> afterHire = {}) {
    // The dialog gets plain pointers to the fixture's notifiers, so they have to outlive it.
    auto* dialog = new HireSubDistributorDialog(
        {.notifier = &supervisor, .geography = &places, .afterHire = std::move(afterHire)});
    sheet = BottomSheet::open(&window, dialog, hireSheetOptions());
    // With places, the picker reports its first country after the current event.
    QSignalSpy reported(dialog->picker(), &LocationHierarchyPicker::countryChanged);
    // Waiting for the first report keeps it from arriving after a test's own picks. Without places
    // no report is expected, so the wait ends at once. The spy may be attached after the sheet
    // opens because the report comes later than the current event.
    EXPECT_TRUE(waitUntil([&] { return places.state().countries.empty() || !reported.empty(); }));
    return dialog;
  }
  // Clears the field before typing, since the cut field starts with text in it; an empty string
  // therefore leaves the field empty. The ASSERT returns from this helper only, and the calling
  // test goes on.
  static void type(QWidget* dialog, const char* field, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(field));
    ASSERT_NE(edit, nullptr) << field;
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  // A closed sheet may already be deleted, which sets the QPointer to null, or may still exist
  // without being open. Both count as closed.
  bool sheetClosed() const { return !sheet || !sheet->isOpen(); }
  // The server keeps its record for the whole test, so a caller that hires more than once compares
  // with an earlier count.
  QList<test::ReceivedRequest> hires() const {
    return server.received("POST", u"/api/partners/supervisor/onboard-team/"_s);
  }

  // The notifier wants a shared_ptr, but the fixture owns the client. The empty deleter keeps the
  // client from being deleted twice.
  SupervisorMatrixNotifier supervisor{std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {})};
  GeographyNotifier geography{*client, [this](const QString& name) { return openCacheBox(name); }};
  GeographyNotifier noPlaces{*client, [this](const QString& name) { return openCacheBox(name); }};
  QWidget window;  // after the notifiers: the dialog goes first
  QPointer<BottomSheet> sheet;
};

// Each case opens a new dialog, fills it in, submits it and compares the request body. The reply
// set with on() serves all four cases.
TEST_F(DownlineDialogsTest, SendsTheFormAsTypedWithTheTerritoryPicked) {
  server.on("POST", u"/api/partners/supervisor/onboard-team/"_s,
            Reply::success({{"name", "N"}, {"username", "7"}, {"password", "p"}}));
  struct Case {
    const char* what;
    QString phone;
    std::optional<QString> cut;  // none: left at its first text
    bool places;
    // Empty means that the picker is left at its first country, so only that id is sent.
    std::function<void(LocationHierarchyPicker&)> pick;
    Json ids;  // country, governorate, region, sub-region
  };
  const Case cases[] = {
      {"cut left, full territory", u"777123456"_s, std::nullopt, true,
       [](LocationHierarchyPicker& p) {
         p.chooseGovernorate(10);
         p.chooseRegion(100);
         p.chooseSubRegion(1000);
       },
       Json::array({1, 10, 100, 1000})},
      {"empty cut, phone with spaces", u" 777 123 456 "_s, QString(), true, nullptr,
       Json::array({1, nullptr, nullptr, nullptr})},
      {"a second country clears the lower levels", u"777"_s, u"12.5"_s, true,
       [](LocationHierarchyPicker& p) {
         p.chooseGovernorate(10);
         p.chooseRegion(100);
         // Changing the country after a governorate and a region were picked must drop both;
         // otherwise ids from Yemen would be sent along with Oman.
         p.chooseCountry(2);
       },
       Json::array({2, nullptr, nullptr, nullptr})},
      {"no territory", u"777"_s, std::nullopt, false, nullptr,
       Json::array({nullptr, nullptr, nullptr, nullptr})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qsizetype before = hires().size();
    HireSubDistributorDialog* dialog = open(c.places ? geography : noPlaces);
    type(dialog, "hireNameField", u"Salem Ali"_s);
    type(dialog, "hirePhoneField", c.phone);
    // Without a cut the field is not touched, so the default of 20 is what gets sent.
    if (c.cut) type(dialog, "hireCutField", *c.cut);
    if (c.pick) c.pick(*dialog->picker());
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheetClosed(); })) << "closes after the hire";
    ASSERT_EQ(hires().size(), before + 1);
    const Json body = hires().last().json();
    EXPECT_EQ(body.at("name"), "Salem Ali");
    // The phone goes out as typed: " 777 123 456 " keeps its outer and inner spaces. The country
    // code travels in a field of its own.
    EXPECT_EQ(body.at("phone"), toStd(c.phone));
    EXPECT_EQ(body.at("phone_code"), "+967");
    // The cut is sent as text, not as a number. An untouched field gives "20", a cleared one an
    // empty string, and a typed one its text, such as "12.5".
    EXPECT_EQ(body.at("commission_cut"), toStd(c.cut.value_or(u"20"_s)));
    // at() throws when a key is absent, so a level with no choice must be sent as null and not
    // left out.
    const Json ids{body.at("country_id"), body.at("governorate_id"), body.at("region_id"),
                   body.at("sub_region_id")};
    EXPECT_EQ(ids, c.ids);
  }
}

// Walks through the outcomes in order: two incomplete forms, a failed hire, then a successful one
// from the same dialog.
TEST_F(DownlineDialogsTest, AnEmptyNameOrPhoneSendsNothingAndAFailedHireStaysOpen) {
  test::ScopedMessageBar messages;
  HireSubDistributorDialog* dialog = open(geography);
  EXPECT_EQ(labelText(dialog, "hirePhonePrefix"), u"+967 "_s);
  type(dialog, "hireNameField", u"Salem"_s);
  // The first click has a name but no phone; the second has a phone but a name of spaces only,
  // which counts as empty.
  QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
  type(dialog, "hireNameField", u"  "_s);
  type(dialog, "hirePhoneField", u"777"_s);
  QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
  // Gives a request or a message that was queued the chance to show up before the test asserts
  // that there was none.
  QCoreApplication::processEvents();
  EXPECT_TRUE(hires().isEmpty());
  EXPECT_TRUE(messages->texts().isEmpty());
  EXPECT_TRUE(sheet && sheet->isOpen());

  int reloads = 0;
  // Closes the first sheet and waits, so that the next open() starts with no other hire dialog on
  // screen. The new one carries an afterHire callback to count.
  sheet->dismiss();
  ASSERT_TRUE(waitUntil([&] { return sheetClosed(); }));
  dialog = open(geography, [&] { ++reloads; });
  // The failure arrives with HTTP 200, so it has to be recognised from "status" in the body. It
  // carries no message, hence the general text expected below. The delay of 200 ms keeps the hire
  // running long enough to check the busy button.
  server.once("POST", u"/api/partners/supervisor/onboard-team/"_s,
              Reply::json(200, {{"status", "error"}}).after(std::chrono::milliseconds(200)));
  type(dialog, "hireNameField", u"Salem"_s);
  type(dialog, "hirePhoneField", u"777"_s);
  // Attached before the click so that the end of the hire cannot be missed.
  QSignalSpy finished(dialog, &HireSubDistributorDialog::submitFinished);
  QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->submitButton()->isBusy());
  EXPECT_FALSE(dialog->submitButton()->isEnabled()) << "no second hire while one runs";
  // A click on a disabled button does nothing, so only one request may reach the server.
  QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
  EXPECT_EQ(hires().size(), 1);
  EXPECT_TRUE(sheet && sheet->isOpen());
  EXPECT_TRUE(dialog->submitButton()->isEnabled());
  // afterHire runs after a successful hire only, so nothing has been reloaded yet.
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(supervisor.state().errorMessage, u"Hire team request failed"_s);

  // The board's form reloads the board, then closes.
  server.once("POST", u"/api/partners/supervisor/onboard-team/"_s,
              Reply::success({{"name", "Salem"}, {"username", "777"}, {"password", "p"}}));
  // Submits the same dialog without typing again: after a failure the fields keep their text, so
  // the user can simply retry.
  QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return sheetClosed(); }));
  EXPECT_EQ(reloads, 1);
}

TEST_F(DownlineDialogsTest, AdjustCommissionSavesOnlyANumber) {
  std::vector<double> saved;
  CentredDialog* dialog =
      openAdjustCommissionDialog(&window, u"Amal"_s, 20, [&](double cut) { saved.push_back(cut); });
  // The dialog may be deleted once it closes, so after the successful save it is reached through
  // this guard and not through the raw pointer.
  QPointer<CentredDialog> guard(dialog);
  auto* content = qobject_cast<AdjustCommissionDialog*>(dialog->content());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->field()->text(), u"20.0"_s);
  EXPECT_EQ(labelText(content, "adjustCommissionAgent"), u"Agent: Amal"_s);

  auto* save = content->findChild<QPushButton*>(u"adjustCommissionSave"_s);
  // Text that does not parse as a number must neither call the callback nor close the dialog.
  content->field()->setText(u"twelve"_s);
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(dialog->isOpen()) << "stays open";

  content->field()->setText(u"12.5"_s);
  QTest::mouseClick(save, Qt::LeftButton);
  // 12.5 has an exact binary form, so comparing doubles with == is sound here.
  EXPECT_EQ(saved, std::vector<double>{12.5});
  EXPECT_TRUE(!guard || !guard->isOpen()) << "closes at once";
}

// Drives the tab by itself with callbacks that only record, so each user action can be matched to
// the call it makes. The last part hires through the dialog that the tab opens on its own.
TEST_F(DownlineDialogsTest, DownlineTabRunsTheBoardsActions) {
  // The defaulted comparison lets whole calls be compared, including whether a cut was given at
  // all.
  struct Call {
    long long id;
    QString action;
    std::optional<double> cut;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  int refreshes = 0;
  int reloads = 0;
  // The fixture's base class does not register the tree nodes, so the test does it here and
  // restores the earlier factory at its end.
  auto previous = setAgentTreeNodeFactory({});
  registerAgentTreeNode();
  // refresh has to return a task, so its counter is a coroutine that finishes at once. The
  // callbacks capture locals by reference, which is why the tab is deleted before the test body
  // ends.
  auto* tab = new DownlineTab({.refresh = [&]() -> QCoro::Task<> {
                                 ++refreshes;
                                 co_return;
                               },
                               .manageAgent =
                                   [&](long long id, QString action, std::optional<double> cut) {
                                     calls.push_back({id, action, cut});
                                   },
                               .afterHire = [&] { ++reloads; }},
                              &window);
  // The window has no layout and is already visible, so the tab needs both a size and an explicit
  // show().
  tab->resize(800, 900);
  tab->show();
  EXPECT_EQ(labelText(tab, "agentTreeEmpty"), u"No downline agents hired yet."_s);
  EXPECT_EQ(tab->hireButton()->text(), u"Hire Sub-Agent"_s);

  tab->showTree(Json{{"children", Json::array({treeAgent(7, "Amal")})}});
  ASSERT_EQ(tab->tree()->rows().size(), 1);
  auto* node = qobject_cast<AgentTreeNode*>(tab->tree()->rows()[0]);
  ASSERT_NE(node, nullptr);
  // A toggle passes the node's id and no cut; the empty optional is part of the expected call.
  node->toggleAction()->trigger();
  EXPECT_EQ(calls, (std::vector<Call>{{7, u"toggle"_s, std::nullopt}})) << "at once";

  node->adjustAction()->trigger();
  auto* adjust = window.findChild<AdjustCommissionDialog*>();
  ASSERT_NE(adjust, nullptr);
  EXPECT_EQ(adjust->field()->text(), u"20.0"_s);
  auto* save = adjust->findChild<QPushButton*>(u"adjustCommissionSave"_s);
  // The dialog stays open after a bad value, so the same field and button serve for the valid one
  // that follows.
  adjust->field()->setText(u"abc"_s);
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(calls.size(), 1u) << "letters send nothing";
  adjust->field()->setText(u"12.5"_s);
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(calls.back(), (Call{7, u"update_cut"_s, 12.5}));

  tab->setAgentActionRunning(true);
  // The running state reaches the node's actions when its menu is about to open, so the signal is
  // sent before the check.
  Q_EMIT node->menu()->aboutToShow();
  EXPECT_FALSE(node->toggleAction()->isEnabled());
  tab->setAgentActionRunning(false);

  tab->pull()->refresh();
  EXPECT_TRUE(waitUntil([&] { return refreshes == 1; }));

  // "Hire Sub-Agent" opens the board's form of the hire dialog.
  serviceLocator().registerLazySingleton<ApiClient>(
      [this] { return std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}); });
  // The tab is given callbacks only, so the dialog it opens takes its client from the service
  // locator and its places from this override. Both must be in place before the click.
  hc::testing::setGeographyNotifier(&geography);
  QTest::mouseClick(tab->hireButton(), Qt::LeftButton);
  QPointer<HireSubDistributorDialog> hire = window.findChild<HireSubDistributorDialog*>();
  ASSERT_NE(hire, nullptr);
  server.once("POST", u"/api/partners/supervisor/onboard-team/"_s,
              Reply::success({{"name", "S"}, {"username", "7"}, {"password", "p"}}));
  type(hire, "hireNameField", u"Salem"_s);
  type(hire, "hirePhoneField", u"777"_s);
  QTest::mouseClick(hire->submitButton(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return reloads == 1; })) << "the board reloads after the hire";
  // The null test comes first, because the dialog may already be gone and BottomSheet::of() is
  // then not reached.
  EXPECT_TRUE(waitUntil([&] { return !hire || !BottomSheet::of(hire)->isOpen(); }));
  // The window outlives the test body, so the tab is deleted here, while the locals its callbacks
  // refer to still exist.
  delete tab;
  // processEvents() does not promise to carry out deleteLater(), so the deferred deletions are
  // sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Waits until the shared supervisor notifier is gone before the geography and the client it was
  // working with are withdrawn below.
  EXPECT_TRUE(waitUntil([] { return supervisorMatrixProvider().peek() == nullptr; }));
  hc::testing::setGeographyNotifier(nullptr);
  serviceLocator().clear();
  setAgentTreeNodeFactory(std::move(previous));
}

// The board's fourth tab over the distributor notifier.
class DownlineBoardTest : public test::DistributorFixture {
 protected:
  // The node factory and the tab builder are both process-wide; without the builder the board
  // would not show a DownlineTab at this position.
  DownlineBoardTest() {
    previous_ = setAgentTreeNodeFactory({});
    registerAgentTreeNode();
    registerDownlineTab();
  }
  ~DownlineBoardTest() override {
    DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::downline, {});
    setAgentTreeNodeFactory(std::move(previous_));
  }

  Router router{appRouterConfig({{true, u"DISTRIBUTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;

 private:
  AgentTreeNodeFactory previous_;
};

TEST_F(DownlineBoardTest, TheFourthTabShowsTheEndlessTreeAndSendsTheAgentActions) {
  server.on("GET", "/api/partners/distributor/dashboard/", Reply::success(demoPayload()));
  // The tree has an endpoint of its own, yet one fetchDashboard() must fill the tab, so the
  // dashboard load has to bring in the tree as well.
  server.on("GET", "/api/partners/franchise/endless-tree/",
            Reply::success(Json{{"children", Json::array({treeAgent(7, "Amal")})}}));
  // The 7 in the path is the id of the agent in the tree above, so the request arrives only if the
  // node's id is passed through.
  server.on("POST", "/api/partners/franchise/endless-manage/7/", Reply::success(nullptr));
  DistributorBoardScreen board(router, distributor.get());
  board.resize(900, 800);
  board.show();
  auto* tab = qobject_cast<DownlineTab*>(board.tabView(DistributorBoardScreen::downline));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(labelText(tab, "agentTreeEmpty"), u"No downline agents hired yet."_s);
  await(distributor->fetchDashboard());
  ASSERT_EQ(tab->tree()->rows().size(), 1);

  auto* node = qobject_cast<AgentTreeNode*>(tab->tree()->rows()[0]);
  ASSERT_NE(node, nullptr);
  node->toggleAction()->trigger();
  ASSERT_TRUE(waitUntil([&] {
    return server.received("POST", u"/api/partners/franchise/endless-manage/7/"_s).size() == 1;
  }));
  // The body holds the action alone; a toggle carries no cut, not even a null one.
  EXPECT_EQ(server.received("POST", u"/api/partners/franchise/endless-manage/7/"_s)[0].json(),
            (Json{{"action", "toggle"}}));
  // Lets the loading after the toggle finish before the dashboard requests are counted. Otherwise
  // a late one could pass for the pull's own refresh.
  ASSERT_TRUE(waitUntil([&] { return !distributor->state().isLoading; }));

  const qsizetype loads = server.received("GET", u"/api/partners/distributor/dashboard/"_s).size();
  tab->pull()->refresh();
  EXPECT_TRUE(waitUntil([&] {
    return server.received("GET", u"/api/partners/distributor/dashboard/"_s).size() > loads;
  }));
}

// A hire from the board's downline tab: with no supervisor screen open the
// board itself shows the new agent's login, or the failure; with one open
// that screen shows them, once.
TEST_F(DownlineBoardTest, AHireFromTheBoardIsShownByTheBoardOnlyWithoutASupervisorScreen) {
  BottomSheet::setAnimationDuration(0);
  const QString hireEndpoint = u"/api/partners/supervisor/onboard-team/"_s;
  server.on("GET", u"/api/partners/supervisor/matrix/"_s, Reply::success(ServerJson::object()));
  server.on("GET", u"/api/partners/franchise/endless-tree/"_s,
            Reply::success(ServerJson::object()));
  serveDashboard(Json::object());
  serviceLocator().registerLazySingleton<ApiClient>(
      [this] { return std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}); });
  // Never synced, so the hire form opens without places. It is declared before the board and so
  // outlives it.
  GeographyNotifier places{*client, [this](const QString& name) { return openCacheBox(name); }};
  hc::testing::setGeographyNotifier(&places);

  // Held by a unique_ptr so that the test can destroy the board before it takes down the client
  // and the geography.
  auto board = std::make_unique<DistributorBoardScreen>(router, distributor.get());
  board->resize(900, 800);
  board->show();
  auto* tab = qobject_cast<DownlineTab*>(board->tabView(DistributorBoardScreen::downline));
  ASSERT_NE(tab, nullptr);
  // Runs one whole hire from the button to the end of the submission, with the given reply. An
  // ASSERT in here leaves the lambda only, so the callers check the outcome themselves.
  auto hire = [&](const Reply& reply) {
    server.once("POST", hireEndpoint, reply);
    const qsizetype before = server.received("POST", hireEndpoint).size();
    QTest::mouseClick(tab->hireButton(), Qt::LeftButton);
    HireSubDistributorDialog* dialog = nullptr;
    // Dialogs from earlier hires may still exist after their sheets have closed, so the one whose
    // sheet is open is chosen.
    for (auto* d : board->window()->findChildren<HireSubDistributorDialog*>())
      if (BottomSheet::of(d)->isOpen()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(u"hireNameField"_s)->setText(u"Salem Ali"_s);
    dialog->findChild<QLineEdit*>(u"hirePhoneField"_s)->setText(u"777123456"_s);
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    // Both conditions are needed: isSubmitting is also false before the hire starts, and the
    // request reaches the server before its reply has been handled.
    ASSERT_TRUE(waitUntil([&] {
      return server.received("POST", hireEndpoint).size() > before &&
             !supervisorMatrixProvider().read().state().isSubmitting;
    }));
    QCoreApplication::processEvents();
  };
  // Deletes dialogs that are already closed before counting, then searches all top-level windows,
  // because the login may be shown over the board or over a supervisor screen.
  auto credentialsDialogs = [] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<SupervisorCredentialsDialog*> all;
    for (QWidget* top : QApplication::topLevelWidgets())
      all += top->findChildren<SupervisorCredentialsDialog*>();
    return all;
  };
  const Reply hired =
      Reply::success({{"name", "Salem Ali"}, {"username", "777123456"}, {"password", "Sd-42"}});
  const Reply refused =
      Reply::json(200, {{"status", "error"}, {"message", "Phone already registered."}});

  hire(hired);
  ASSERT_EQ(credentialsDialogs().size(), 1);
  SupervisorCredentialsDialog* shown = credentialsDialogs().front();
  EXPECT_EQ(labelText(shown, "credentialsRole"), u"Role: Sub-Distributor Agent"_s);
  EXPECT_EQ(labelText(shown, "credentialsLogin"), u"Login / Phone: 777123456"_s);
  EXPECT_EQ(labelText(shown, "credentialsPassword"), u"Password: Sd-42"_s);
  QTest::mouseClick(shown->findChild<QPushButton*>(u"credentialsClose"_s), Qt::LeftButton);
  // Closing the dialog also clears the credentials in the shared notifier, so the same login is
  // not shown a second time.
  EXPECT_FALSE(supervisorMatrixProvider().read().state().credentials);
  EXPECT_TRUE(credentialsDialogs().isEmpty());

  messages->clear();
  hire(refused);
  ASSERT_TRUE(waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Phone already registered."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // The error is cleared once it has been shown, so the supervisor screen opened next does not
  // find it and repeat it.
  EXPECT_TRUE(waitUntil([&] { return !supervisorMatrixProvider().read().state().errorMessage; }));
  EXPECT_TRUE(credentialsDialogs().isEmpty());

  // With a supervisor screen open, it alone shows them.
  {
    // Lives in a block of its own, so it is gone before the board is destroyed below.
    SupervisorMatrixScreen screen(nullptr, distributor.get());
    screen.resize(900, 800);
    screen.show();
    // Lets the screen's first load finish, so that the messages recorded afterwards belong to the
    // hire.
    ASSERT_TRUE(waitUntil([&] { return !supervisorMatrixProvider().read().state().isLoading; }));
    messages->clear();
    hire(refused);
    ASSERT_TRUE(waitUntil([&] { return !messages->texts().isEmpty(); }));
    // Gives the board time to show a second copy, which the count of 1 would then reveal.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages->texts().count(u"Phone already registered."_s), 1);
    hire(hired);
    ASSERT_EQ(credentialsDialogs().size(), 1);
    // Finding one dialog is not enough; it must also belong to the supervisor screen's window and
    // not to the board's.
    EXPECT_EQ(credentialsDialogs().front()->window(), screen.window());
    QTest::mouseClick(credentialsDialogs().front()->findChild<QPushButton*>(u"credentialsClose"_s),
                      Qt::LeftButton);
  }

  // The order matters: the board goes first, then the deferred deletions, then the shared notifier
  // once nothing uses it. Only after that are the geography and the client withdrawn.
  board.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(waitUntil([] { return supervisorMatrixProvider().peek() == nullptr; }));
  hc::testing::setGeographyNotifier(nullptr);
  serviceLocator().clear();
}

}  // namespace
}  // namespace hc
