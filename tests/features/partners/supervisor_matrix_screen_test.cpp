// The supervisor's command screen driven as a user would, over the loopback
// server: the key figures and their grid, the tree, the one-shot texts and
// the one-time credentials dialog of a hire.

#include "features/partners/ui/supervisor_matrix_screen.h"
#include "features/partners/partners_area.h"
#include "features/partners/partners_fixture.h"
#include "features/partners/state/supervisor_matrix_notifier.h"
#include "features/partners/ui/agent_tree_node.h"
#include "features/partners/ui/supervisor_credentials_dialog.h"

#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/agent_tree_list.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/fake_url_launcher.h"
#include "support/recording_message_bar.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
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

const QString kMatrix = u"/api/partners/supervisor/matrix/"_s;
const QString kTree = u"/api/partners/franchise/endless-tree/"_s;
const QString kHire = u"/api/partners/supervisor/onboard-team/"_s;

ServerJson teamRow(int id) {
  return {{"id", id}, {"name", "Agent"}, {"commission_cut", 10}};
}

class SupervisorMatrixScreenTest : public test::PartnersFixture {
 protected:
  SupervisorMatrixScreenTest() {
    previousFactory_ = setAgentTreeNodeFactory({});
    registerAgentTreeNode();
    server.on("GET", kTree, Reply::json(500, {{"detail", "down"}}));
  }
  ~SupervisorMatrixScreenTest() override {
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setAgentTreeNodeFactory(std::move(previousFactory_));
  }

  SupervisorMatrixScreen& open(int width = 1000) {
    screen = std::make_unique<SupervisorMatrixScreen>(&supervisor);
    screen->resize(width, 900);
    screen->show();
    QCoreApplication::processEvents();
    return *screen;
  }
  QString kpi(const char* name) const {
    auto* card = screen->findChild<SupervisorKpiCard*>(QLatin1String(name));
    return card ? card->value() : u"<none>"_s;
  }
  SupervisorCredentialsDialog* credentialsDialog() const {
    return screen->window()->findChild<SupervisorCredentialsDialog*>();
  }
  static QString labelText(const QWidget* w, const char* name) {
    auto* label = w->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : u"<none>"_s;
  }

  test::ScopedMessageBar messages;
  SupervisorMatrixNotifier supervisor{std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {})};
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
    await(supervisor.loadMatrix());
    open();
    EXPECT_EQ(kpi("kpiTeamMembers"), c.team);
    EXPECT_EQ(kpi("kpiFacilities"), c.facilities);
    EXPECT_EQ(kpi("kpiDoctors"), c.doctors);
    EXPECT_EQ(kpi("kpiOverrideProfit"), c.profit);
  }

  for (const auto& [width, columns] : {std::pair{900, 2}, std::pair{901, 4}}) {
    SCOPED_TRACE(width);
    screen->resize(width, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->kpiColumns(), columns);
    const auto& cards = screen->kpiCards();
    const QRect first = cards[0]->geometry();
    const QRect second = cards[1]->geometry();
    EXPECT_EQ(second.left() - first.right() - 1, 16) << "gap between columns";
    EXPECT_NEAR(double(first.width()) / first.height(), 1.4, 0.02);
    EXPECT_EQ(cards[columns - 1]->geometry().top(), first.top());
    if (columns == 2) {
      EXPECT_EQ(cards[2]->geometry().top() - first.bottom() - 1, 16);
    }
  }
}

TEST_F(SupervisorMatrixScreenTest, SpinnerBeforeTheFirstReplyNothingAfterAFailureAndTheTree) {
  server.on("GET", kMatrix, Reply::json(200, {{"status", "error"}}).after(300ms));
  server.on("GET", kTree, Reply::json(500, {{"detail", "down"}}).after(600ms));
  SupervisorMatrixScreen& s = open();
  auto* body = s.findChild<QStackedWidget*>(u"matrixBody"_s);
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
  await(supervisor.loadMatrix());
  ASSERT_NE(s.tree(), nullptr);
  EXPECT_TRUE(s.tree()->rows().isEmpty());
  EXPECT_EQ(labelText(s.tree(), "agentTreeEmpty"), u"No downline agents hired yet."_s);

  // With a root tree, one node per hire, whose menus offer nothing that
  // would do nothing.
  server.on("GET", kMatrix,
            Reply::success({{"root_tree",
                             {{"id", 1},
                              {"name", "Me"},
                              {"children", ServerJson::array({{{"id", 2}, {"name", "Amal"}},
                                                              {{"id", 3}, {"name", "Badr"}}})}}}}));
  await(supervisor.loadMatrix());
  ASSERT_EQ(s.tree()->rows().size(), 2);
  auto* node = qobject_cast<AgentTreeNode*>(s.tree()->rows()[0]);
  ASSERT_NE(node, nullptr);
  Q_EMIT node->menu()->aboutToShow();
  EXPECT_FALSE(node->toggleAction()->isEnabled());
}

TEST_F(SupervisorMatrixScreenTest, AHireShowsItsCredentialsOnceAndTheGreenText) {
  test::ScopedUrlLauncher launcher;
  server.on("GET", kMatrix, Reply::success(ServerJson::object()));
  server.on(
      "POST", kHire,
      Reply::success({{"name", "Salem Ali"}, {"username", "777123456"}, {"password", "Sd-42"}}));
  open();
  // The first frame's loads (the tree's fails) have been answered.
  ASSERT_TRUE(waitUntil([&] {
    return !server.received("GET", kTree).isEmpty() && !server.received("GET", kMatrix).isEmpty() &&
           !supervisor.state().isLoading;
  }));
  messages->clear();
  EXPECT_TRUE(await(supervisor.hireTeamMember(Json{{"name", "Salem Ali"}})));
  SupervisorCredentialsDialog* dialog = credentialsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(labelText(dialog, "credentialsName"), u"Name: Salem Ali"_s);
  EXPECT_EQ(labelText(dialog, "credentialsRole"), u"Role: Sub-Distributor Agent"_s);
  EXPECT_EQ(labelText(dialog, "credentialsLogin"), u"Login / Phone: 777123456"_s);
  EXPECT_EQ(labelText(dialog, "credentialsPassword"), u"Password: Sd-42"_s);
  ASSERT_FALSE(messages->texts().isEmpty());
  EXPECT_EQ(messages->texts().front(), u"Team member hired successfully!"_s);
  EXPECT_EQ(messages->shown.front().message.background, successMessageColor());

  // A click outside keeps it; WhatsApp hands the login and the message on.
  CentredDialog* frame = CentredDialog::of(dialog);
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(frame->isOpen());
  QTest::mouseClick(dialog->findChild<QPushButton*>(u"credentialsShare"_s), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  const QString link = QUrl::fromPercentEncoding(launcher->opened.front().toUtf8());
  EXPECT_TRUE(link.contains(u"777123456"_s));
  EXPECT_TRUE(link.contains(u"مرحباً Salem Ali، تم إنشاء بيئة العمل"_s));
  EXPECT_TRUE(link.contains(u"المستخدم: 777123456\nالمرور: Sd-42\n\nيرجى"_s));
  EXPECT_TRUE(frame->isOpen());

  // Close drops the credentials; an identical later hire shows again.
  QTest::mouseClick(dialog->findChild<QPushButton*>(u"credentialsClose"_s), Qt::LeftButton);
  EXPECT_FALSE(supervisor.state().credentials);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(credentialsDialog(), nullptr);
  EXPECT_TRUE(await(supervisor.hireTeamMember(Json{{"name", "Salem Ali"}})));
  EXPECT_NE(credentialsDialog(), nullptr);
}

TEST_F(SupervisorMatrixScreenTest, RegisteredForItsRoute) {
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerPartners(FeatureRegistries{screens, dialogs, figures});
  EXPECT_TRUE(screens.contains(u"SupervisorMatrixScreen"_s));
}

}  // namespace
}  // namespace hc
