// The supervisor's command screen driven as a user would, over the loopback
// server: the key figures and their grid, the tree, the one-shot texts and
// the one-time credentials dialog of a hire.

#include "features/partners/ui/supervisor_matrix_screen.h"
#include "features/partners/distributor_fixture.h"
#include "features/partners/partners_area.h"
#include "features/partners/state/supervisor_matrix_notifier.h"
#include "features/partners/ui/adjust_commission_dialog.h"
#include "features/partners/ui/agent_tree_node.h"
#include "features/partners/ui/provision_facility_dialog.h"
#include "features/partners/ui/supervisor_credentials_dialog.h"

#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/agent_tree_list.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/fake_url_launcher.h"
#include "support/recording_message_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <chrono>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::await;
using test::Reply;
using test::ServerJson;
using test::waitUntil;

// These paths key both the scripted replies and the look-ups of what the server received, so a
// stub and the check that follows it always speak of the same request.
const QString kMatrix = u"/api/partners/supervisor/matrix/"_s;
const QString kTree = u"/api/partners/franchise/endless-tree/"_s;
const QString kHire = u"/api/partners/supervisor/onboard-team/"_s;

// The team figure counts the rows of team_performance, so only the id differs from row to row; the
// name and cut are there for form.
ServerJson teamRow(int id) {
  return {{"id", id}, {"name", "Agent"}, {"commission_cut", 10}};
}

// Joins a real notifier and a real screen to the loopback server. A test scripts its replies
// first, then calls open(), and reads the outcome from three places: the widgets, the recorded
// messages and the requests the server received. A later server.on for the same path takes the
// place of an earlier one, which is how a test changes the answer midway.
class SupervisorMatrixScreenTest : public test::DistributorFixture {
 protected:
  // The node factory is shared by the whole process. Setting an empty one hands back whatever was
  // installed, which is kept for the destructor, and the real node is then registered. The tree
  // path fails by default, so a tree appears only where a test scripts one.
  SupervisorMatrixScreenTest() {
    previousFactory_ = setAgentTreeNodeFactory({});
    registerAgentTreeNode();
    server.on("GET", kTree, Reply::json(500, {{"detail", "down"}}));
    serveDashboard(Json::object());
  }
  // The order matters. The screen goes first, then the deletions it left pending are carried out
  // while the notifiers and the message bar still exist, since members and the base are destroyed
  // only after this body. The factory is put back last, when no screen of this test can ask for a
  // node.
  ~SupervisorMatrixScreenTest() override {
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setAgentTreeNodeFactory(std::move(previousFactory_));
  }

  // Builds a fresh screen over the same notifiers, dropping one opened earlier. The default width
  // of 1000 lies above the 900 limit, so the key figures stand in four columns unless a test
  // resizes. Events are processed once so that layout and work posted by show() have run; replies
  // may still be on their way, so callers wait for those themselves.
  SupervisorMatrixScreen& open(int width = 1000) {
    screen = std::make_unique<SupervisorMatrixScreen>(&supervisor, distributor.get());
    screen->resize(width, 900);
    screen->show();
    QCoreApplication::processEvents();
    return *screen;
  }
  // A missing card yields a marker text instead of a null access, so the comparison fails with a
  // readable value.
  QString kpi(const char* name) const {
    auto* card = screen->findChild<SupervisorKpiCard*>(QLatin1String(name));
    return card ? card->value() : u"<none>"_s;
  }
  // Null means that no dialog exists. A closed dialog waiting for its deferred deletion is still
  // found, so a check for its absence must flush those deletions first.
  SupervisorCredentialsDialog* credentialsDialog() const {
    return screen->window()->findChild<SupervisorCredentialsDialog*>();
  }
  static QString labelText(const QWidget* w, const char* name) {
    auto* label = w->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : u"<none>"_s;
  }

  // Declared ahead of the notifier and the screen, so it is destroyed after both and can still
  // take a message while they shut down.
  test::ScopedMessageBar messages;
  // The fixture keeps ownership of the client. The empty deleter lets the notifier hold a
  // shared_ptr without deleting the client a second time.
  SupervisorMatrixNotifier supervisor{std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {})};
  // Holds plain pointers to both notifiers, so it must not outlive them; the destructor resets it
  // explicitly.
  std::unique_ptr<SupervisorMatrixScreen> screen;

 private:
  AgentTreeNodeFactory previousFactory_;
};

TEST_F(SupervisorMatrixScreenTest, KeyFiguresReadTheMatrixAndStandInTwoOrFourColumns) {
  struct Case {
    const char* what;
    ServerJson matrix;
    QString team, facilities, doctors, profit;
  };
  // The first case mixes forms on purpose: facilities come as a number, doctors as the text "143",
  // and the team is the length of the array, 3. The profit 1234567.89 is rounded to a whole number
  // and grouped, giving 1,234,568 YER. The second case sends an empty object, where every figure
  // must read as zero.
  const Case cases[] = {
      {"all figures",
       {{"kpis",
         {{"total_clinics_hospitals", 27},
          {"total_doctors_reached", "143"},
          {"total_override_profit_yer", 1234567.89}}},
        {"team_performance", ServerJson::array({teamRow(1), teamRow(2), teamRow(3)})}},
       u"3"_s,
       u"27"_s,
       u"143"_s,
       u"1,234,568 YER"_s},
      {"nothing sent", ServerJson::object(), u"0"_s, u"0"_s, u"0"_s, u"0 YER"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.on("GET", kMatrix, Reply::success(c.matrix));
    // The matrix is in the notifier before the screen is built, so the cards can be read straight
    // after open() without waiting for a reply.
    await(supervisor.loadMatrix());
    open();
    EXPECT_EQ(kpi("kpiTeamMembers"), c.team);
    EXPECT_EQ(kpi("kpiFacilities"), c.facilities);
    EXPECT_EQ(kpi("kpiDoctors"), c.doctors);
    EXPECT_EQ(kpi("kpiOverrideProfit"), c.profit);
  }

  // The two widths sit on either side of the limit: 900 still gives two columns, 901 already gives
  // four. The screen left by the last case is reused, so this also covers a change of columns on a
  // live screen.
  for (const auto& [width, columns] : {std::pair{900, 2}, std::pair{901, 4}}) {
    SCOPED_TRACE(width);
    screen->resize(width, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->kpiColumns(), columns);
    const auto& cards = screen->kpiCards();
    const QRect first = cards[0]->geometry();
    const QRect second = cards[1]->geometry();
    // QRect::right() is left plus width minus one, hence the extra 1. A card at 0 with width 100
    // has right 99; if the next starts at 116, the gap is 116 - 99 - 1 = 16.
    EXPECT_EQ(second.left() - first.right() - 1, 16) << "gap between columns";
    // Width to height is 1.4; the tolerance absorbs rounding to whole pixels.
    EXPECT_NEAR(double(first.width()) / first.height(), 1.4, 0.02);
    // The last card of the first row, index 1 or 3, must share its top with the first card.
    EXPECT_EQ(cards[columns - 1]->geometry().top(), first.top());
    // Index 2 opens the second row only with two columns. With four it stands in the first row,
    // where a vertical gap has no meaning.
    if (columns == 2) {
      EXPECT_EQ(cards[2]->geometry().top() - first.bottom() - 1, 16);
    }
  }
}

TEST_F(SupervisorMatrixScreenTest, SpinnerBeforeTheFirstReplyNothingAfterAFailureAndTheTree) {
  // The failure is in the body, not in the HTTP code: a 200 whose status is "error" must count as
  // failed. The delay leaves time to see the spinner, and the tree answers later still, so its own
  // failure text does not get ahead of the check on the last message.
  server.on("GET", kMatrix, Reply::json(200, {{"status", "error"}}).after(300ms));
  server.on("GET", kTree, Reply::json(500, {{"detail", "down"}}).after(600ms));
  SupervisorMatrixScreen& s = open();
  auto* body = s.findChild<QStackedWidget*>(u"matrixBody"_s);
  // Waiting for loading to begin comes first; otherwise the wait for its end could succeed before
  // any request was made.
  ASSERT_TRUE(waitUntil([&] { return supervisor.state().isLoading; }));
  EXPECT_EQ(body->currentWidget()->objectName(), u"matrixLoading"_s);
  ASSERT_TRUE(waitUntil([&] { return !supervisor.state().isLoading; }));
  EXPECT_EQ(body->currentWidget()->objectName(), u"matrixEmpty"_s);
  ASSERT_TRUE(
      waitUntil([&] { return messages->texts().contains(u"Failed to load supervisor matrix"_s); }));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_FALSE(supervisor.state().errorMessage) << "shown once, then cleared";

  // A matrix without a tree: the empty tree.
  server.on("GET", kMatrix, Reply::success(ServerJson::object()));
  // The earlier failure left no matrix. An empty object is a successful one, so the body now holds
  // a tree widget, though without rows.
  await(supervisor.loadMatrix());
  ASSERT_NE(s.tree(), nullptr);
  EXPECT_TRUE(s.tree()->rows().isEmpty());
  EXPECT_EQ(labelText(s.tree(), "agentTreeEmpty"), u"No downline agents hired yet."_s);

  // With a root tree, one node per hire.
  server.on("GET", kMatrix,
            Reply::success({{"root_tree",
                             {{"id", 1},
                              {"name", "Me"},
                              {"children", ServerJson::array({{{"id", 2}, {"name", "Amal"}},
                                                              {{"id", 3}, {"name", "Badr"}}})}}}}));
  await(supervisor.loadMatrix());
  // The root itself gets no row: "Me" is left out and its two children, Amal and Badr, make the
  // two rows.
  ASSERT_EQ(s.tree()->rows().size(), 2);
  // The cast succeeds only if the registered factory built the row.
  EXPECT_NE(qobject_cast<AgentTreeNode*>(s.tree()->rows()[0]), nullptr);
}

TEST_F(SupervisorMatrixScreenTest, AHireShowsItsCredentialsOnceAndTheGreenText) {
  // Records the links that would be opened, so that sharing starts no outside program.
  test::ScopedUrlLauncher launcher;
  server.on("GET", kMatrix, Reply::success(ServerJson::object()));
  server.on(
      "POST", kHire,
      Reply::success({{"name", "Salem Ali"}, {"username", "777123456"}, {"password", "Sd-42"}}));
  open();
  // The first frame's loads (the tree's fails) have been answered and the
  // tree's failure has been told.
  ASSERT_TRUE(waitUntil([&] {
    // All of this must be over before the messages are cleared. A failure text arriving late would
    // otherwise stand in front of the hire's text, which is read as the first message below.
    return !server.received("GET", kMatrix).isEmpty() && !supervisor.state().isLoading &&
           messages->texts().contains(u"Failed to load endless tree."_s);
  }));
  messages->clear();
  EXPECT_TRUE(await(supervisor.hireTeamMember(Json{{"name", "Salem Ali"}})));
  // Looked up without waiting: the dialog must be there by the time the hire has completed.
  SupervisorCredentialsDialog* dialog = credentialsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(labelText(dialog, "credentialsName"), u"Name: Salem Ali"_s);
  EXPECT_EQ(labelText(dialog, "credentialsRole"), u"Role: Sub-Distributor Agent"_s);
  EXPECT_EQ(labelText(dialog, "credentialsLogin"), u"Login / Phone: 777123456"_s);
  EXPECT_EQ(labelText(dialog, "credentialsPassword"), u"Password: Sd-42"_s);
  ASSERT_FALSE(messages->texts().isEmpty());
  // The first message is read, not the last, because the tree path still fails and a further load
  // could add its own text behind this one.
  EXPECT_EQ(messages->texts().front(), u"Team member hired successfully!"_s);
  EXPECT_EQ(messages->shown.front().message.background, successMessageColor());

  // A click outside keeps it; WhatsApp hands the login and the message on.
  CentredDialog* frame = CentredDialog::of(dialog);
  // A point near the frame's corner lies outside the dialog's content, so this is the click that
  // would dismiss an ordinary dialog.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(frame->isOpen());
  QTest::mouseClick(dialog->findChild<QPushButton*>(u"credentialsShare"_s), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  // Decoding the whole link lets the Arabic text and the line breaks be compared as they were
  // written rather than in percent form.
  const QString link = QUrl::fromPercentEncoding(launcher->opened.front().toUtf8());
  EXPECT_TRUE(link.contains(u"777123456"_s));
  EXPECT_TRUE(link.contains(u"مرحباً Salem Ali، تم إنشاء بيئة العمل"_s));
  EXPECT_TRUE(link.contains(u"المستخدم: 777123456\nالمرور: Sd-42\n\nيرجى"_s));
  EXPECT_TRUE(frame->isOpen());

  // Close drops the credentials; an identical later hire shows again.
  QTest::mouseClick(dialog->findChild<QPushButton*>(u"credentialsClose"_s), Qt::LeftButton);
  // Closing must clear the state as well as the widget, since the credentials are meant to be seen
  // once.
  EXPECT_FALSE(supervisor.state().credentials);
  // The closed dialog is deleted through a posted event, so it could still be found until that
  // event is delivered here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(credentialsDialog(), nullptr);
  EXPECT_TRUE(await(supervisor.hireTeamMember(Json{{"name", "Salem Ali"}})));
  EXPECT_NE(credentialsDialog(), nullptr);
}

TEST(FacilityCredentialsInText, ReadsTheLastUserAndPassLines) {
  struct Case {
    QString text;
    std::optional<std::pair<QString, QString>> login;
  };
  // Four shapes of text. With neither line there is no result. Blanks around both values are
  // trimmed, so "  777123  " gives 777123. A Pass line alone is enough and leaves the user name
  // empty. With two User lines the later one wins and is taken to the end of its line, so the name
  // is "b Pass: c", and the password d comes from the Pass line below it.
  const Case cases[] = {
      {u"Clinic onboarded successfully."_s, std::nullopt},
      {u"Facility ready.\nUser:  777123  \nPass: Ab-9 "_s, std::pair{u"777123"_s, u"Ab-9"_s}},
      {u"Pass: only"_s, std::pair{QString(), u"only"_s}},
      {u"User: a\nUser: b Pass: c\nPass: d"_s, std::pair{u"b Pass: c"_s, u"d"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const auto credentials = facilityCredentialsInText(c.text);
    // A fatal check, because the comparisons below read both optionals; after it they are either
    // both filled or both empty.
    ASSERT_EQ(credentials.has_value(), c.login.has_value());
    if (!credentials) continue;
    EXPECT_EQ(credentials->username, c.login->first);
    EXPECT_EQ(credentials->password, c.login->second);
    // The text carries no name, so the parser supplies this fixed one for every login it finds.
    EXPECT_EQ(credentials->name, u"Facility Admin"_s);
  }
}

TEST_F(SupervisorMatrixScreenTest, DistributorTextsAreShownOnceAndALoginOpensTheDialog) {
  server.on("GET", kMatrix, Reply::success(ServerJson::object()));
  const QString onboard = u"/api/partners/distributor/onboard-clinic/"_s;
  open();
  // The first loads of both notifiers must have settled, or a late text of theirs would mix with
  // those of the onboarding.
  ASSERT_TRUE(waitUntil([&] {
    return !server.received("GET", kMatrix).isEmpty() && !supervisor.state().isLoading &&
           !distributor->state().isLoading;
  }));
  messages->clear();

  // No User or Pass line here, so the text goes to the message bar and no dialog opens.
  server.on("POST", onboard, Reply::success(nullptr, u"Clinic onboarded successfully."_s));
  EXPECT_TRUE(await(distributor->onboardClinic(Json{{"name", "Al-Noor"}})));
  ASSERT_TRUE(
      waitUntil([&] { return messages->texts().contains(u"Clinic onboarded successfully."_s); }));
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_EQ(credentialsDialog(), nullptr);

  messages->clear();
  // The same request now answers with a login in its text, which sends it to the dialog instead of
  // the bar.
  server.on("POST", onboard,
            Reply::success(nullptr, u"Facility ready.\nUser: 777555\nPass: Fa-1 "_s));
  EXPECT_TRUE(await(distributor->onboardClinic(Json{{"name", "Al-Amal"}})));
  ASSERT_TRUE(waitUntil([&] { return credentialsDialog() != nullptr; }));
  SupervisorCredentialsDialog* dialog = credentialsDialog();
  EXPECT_EQ(labelText(dialog, "credentialsName"), u"Name: Facility Admin"_s);
  EXPECT_EQ(labelText(dialog, "credentialsRole"), u"Role: Facility Administrator"_s);
  EXPECT_EQ(labelText(dialog, "credentialsLogin"), u"Login / Phone: 777555"_s);
  EXPECT_EQ(labelText(dialog, "credentialsPassword"), u"Password: Fa-1"_s);
  EXPECT_FALSE(messages->texts().join(u' ').contains(u"Fa-1"_s)) << "the login is no bar";
  // Already cleared while the dialog is still open, so a later change of state cannot show the
  // login a second time.
  EXPECT_FALSE(distributor->state().successMessage);
  QTest::mouseClick(dialog->findChild<QPushButton*>(u"credentialsClose"_s), Qt::LeftButton);
  EXPECT_FALSE(distributor->state().successMessage);
  EXPECT_FALSE(distributor->state().errorMessage);
}

TEST_F(SupervisorMatrixScreenTest, TheTreeFallsBackToTheDistributorsAndItsNodesWriteThroughIt) {
  server.on("GET", kMatrix, Reply::success(ServerJson::object()));
  const QString manage = u"/api/partners/franchise/endless-manage/12/"_s;
  server.on("POST", manage, Reply::success(nullptr, u"Agent status updated."_s));
  open();
  // The supervisor's own tree load fails; the distributor's then brings one.
  ASSERT_TRUE(waitUntil([&] {
    return !server.received("GET", kTree).isEmpty() && !supervisor.state().isLoading &&
           !distributor->state().isLoading;
  }));
  // The supervisor's tree must be absent at this point; with one present, the rows below would not
  // prove the fallback.
  ASSERT_FALSE(supervisor.state().rootTree);
  server.on("GET", kTree,
            Reply::success(
                {{"id", 1},
                 {"children",
                  ServerJson::array({{{"id", 12}, {"name", "Amal"}, {"cut_percentage", 20}}})}}));
  fetch();
  ASSERT_TRUE(waitUntil([&] { return screen->tree() && screen->tree()->rows().size() == 1; }));
  auto* node = qobject_cast<AgentTreeNode*>(screen->tree()->rows()[0]);
  ASSERT_NE(node, nullptr);

  // The opening load has already counted, so the reload is recognised by growth over this number
  // rather than by a fixed count.
  const qsizetype matrixLoads = server.received("GET", kMatrix).size();
  node->toggleAction()->trigger();
  ASSERT_TRUE(waitUntil([&] { return server.received("POST", manage).size() == 1; }));
  EXPECT_EQ(server.received("POST", manage).last().json().at("action"), "toggle");
  ASSERT_TRUE(waitUntil([&] { return server.received("GET", kMatrix).size() > matrixLoads; }))
      << "the matrix reloads after the write";

  ASSERT_TRUE(waitUntil([&] { return !distributor->state().isLoading; }));
  // The node is looked up again because the reload may have rebuilt the rows, leaving the earlier
  // pointer dangling. The wait above keeps a load still running from replacing it once more.
  node = qobject_cast<AgentTreeNode*>(screen->tree()->rows()[0]);
  node->adjustAction()->trigger();
  auto* adjust = screen->window()->findChild<AdjustCommissionDialog*>();
  ASSERT_NE(adjust, nullptr);
  // The cut of 20 from the tree is offered with one decimal.
  EXPECT_EQ(adjust->field()->text(), u"20.0"_s);
  adjust->field()->setText(u"12.5"_s);
  QTest::mouseClick(adjust->findChild<QPushButton*>(u"adjustCommissionSave"_s), Qt::LeftButton);
  // Both writes of a node go to the same path, so this is the second request there, told apart by
  // its action. The cut travels as the number 12.5, not as text.
  ASSERT_TRUE(waitUntil([&] { return server.received("POST", manage).size() == 2; }));
  const Json body = server.received("POST", manage).last().json();
  EXPECT_EQ(body.at("action"), "update_cut");
  EXPECT_EQ(body.at("commission_cut"), 12.5);
}

TEST_F(SupervisorMatrixScreenTest, DirectNetworkListsTheClinicsAndASwitchWaitsForItsToggle) {
  server.on("GET", kMatrix, Reply::success(ServerJson::object()));
  open();
  ASSERT_TRUE(waitUntil([&] {
    return !server.received("GET", kMatrix).isEmpty() && !distributor->state().isLoading;
  }));
  screen->tabs()->setCurrentIndex(1);
  EXPECT_EQ(screen->tabs()->tabText(1), u"My Direct Network"_s);
  auto* empty = screen->findChild<QLabel*>(u"networkEmpty"_s);
  ASSERT_TRUE(waitUntil([&] { return empty->isVisible(); }));
  EXPECT_EQ(empty->text(), u"You have not onboarded any clinics directly."_s);

  Json clinics = Json::array({Json{{"id", 7},
                                   {"name", "Al-Noor"},
                                   {"phone", "777100200"},
                                   {"facility_type", "hospital"},
                                   {"subdomain", "alnoor"},
                                   {"is_active", true}}});
  serveDashboard(Json{{"clinics_data", clinics}});
  fetch();
  // Searches anew on every call, since a reload may replace the cards and make pointers kept from
  // before invalid.
  auto cards = [&] { return screen->findChildren<AppCard*>(u"clinicCard"_s); };
  ASSERT_TRUE(waitUntil([&] { return cards().size() == 1; }));
  EXPECT_FALSE(empty->isVisible());
  // Only the subdomain and its dot are checked; what follows is left open.
  EXPECT_TRUE(labelText(cards()[0], "clinicAddress").contains(u"alnoor."_s));
  EXPECT_EQ(labelText(cards()[0], "clinicStatus"), u"Active"_s);

  const QString toggle = u"/api/partners/distributor/ajax/toggle-clinic/7/"_s;
  // The delay keeps the toggle running long enough for the second click to fall within it.
  server.on("POST", toggle, Reply::success(nullptr).after(200ms));
  clinics[0]["is_active"] = false;
  // The changed dashboard is in place before the click, so a load that follows the toggle reads
  // the clinic as suspended.
  serveDashboard(Json{{"clinics_data", clinics}});
  auto* box = cards()[0]->findChild<QCheckBox*>(u"clinicSwitch"_s);
  box->click();
  EXPECT_FALSE(box->isEnabled()) << "no second toggle while one runs";
  // QAbstractButton ignores click() while disabled, so this must add no request; the count of one
  // below confirms it.
  box->click();
  ASSERT_TRUE(waitUntil([&] {
    // The size is checked first, so a moment without cards during a rebuild does not index an
    // empty list.
    return cards().size() == 1 && labelText(cards()[0], "clinicStatus") == u"Suspended"_s;
  }));
  EXPECT_EQ(server.received("POST", toggle).size(), 1);
  EXPECT_FALSE(cards()[0]->findChild<QCheckBox*>(u"clinicSwitch"_s)->isChecked());
}

TEST_F(SupervisorMatrixScreenTest, OnboardFacilityOpensTheProvisionFormAndItsLoginIsShown) {
  // Without an animation the sheet stands at its final place at once and can be used right after
  // the click.
  BottomSheet::setAnimationDuration(0);
  server.on("GET", kMatrix, Reply::success(ServerJson::object()));
  const QString onboard = u"/api/partners/distributor/onboard-clinic/"_s;
  server.on("POST", onboard,
            Reply::success(nullptr, u"Facility provisioned.\nUser: 777300400\nPass: Fa-77"_s));
  open();
  ASSERT_TRUE(waitUntil([&] {
    return !server.received("GET", kMatrix).isEmpty() && !supervisor.state().isLoading &&
           !distributor->state().isLoading;
  }));
  screen->tabs()->setCurrentIndex(1);
  auto* button = screen->findChild<QPushButton*>(u"onboardFacilityButton"_s);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), u"ONBOARD FACILITY"_s);
  QTest::mouseClick(button, Qt::LeftButton);
  auto* dialog = screen->window()->findChild<ProvisionFacilityDialog*>();
  ASSERT_NE(dialog, nullptr);
  BottomSheet* sheet = BottomSheet::of(dialog);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->options().heightFactor, 0.9);

  // Only name, phone and first name are typed; these three are enough for the form to be sent.
  for (const auto& [field, text] :
       {std::pair{"provisionName", u"Al-Amal"_s}, std::pair{"provisionPhone", u"777300400"_s},
        std::pair{"provisionFirstName", u"Amal"_s}})
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QLatin1String(field)), text);
  QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return credentialsDialog() != nullptr; }));
  EXPECT_EQ(labelText(credentialsDialog(), "credentialsRole"), u"Role: Facility Administrator"_s);
  // The password is the end of the reply's text, with no line break after it, and must still be
  // read whole.
  EXPECT_EQ(labelText(credentialsDialog(), "credentialsPassword"), u"Password: Fa-77"_s);
  EXPECT_EQ(server.received("POST", onboard).size(), 1);
}

TEST_F(SupervisorMatrixScreenTest, RegisteredForItsRoute) {
  // Fresh local registries, so the entry found below can only come from the registration call.
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerPartners(FeatureRegistries{screens, dialogs, figures});
  EXPECT_TRUE(screens.contains(u"SupervisorMatrixScreen"_s));
}

}  // namespace
}  // namespace hc
