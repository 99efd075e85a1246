// The distributor's command board driven as a user would, over the loopback
// server through the real notifier: its frame and tabs, the earnings tab, the
// listener's bars and dialogs, and the payout dialog.

#include "core/service_locator.h"
#include "features/partners/distributor_fixture.h"
#include "features/partners/partners_area.h"
#include "features/partners/state/distributor_texts.h"
#include "features/partners/ui/distributor_board_screen.h"
#include "features/partners/ui/distributor_earnings_tab.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "support/recording_message_bar.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::Reply;
using test::waitUntil;

class DistributorBoardTest : public test::DistributorFixture {
 protected:
  std::unique_ptr<DistributorBoardScreen> openBoard(int width = 1000) {
    auto board = std::make_unique<DistributorBoardScreen>(router, distributor.get());
    board->resize(width, 800);
    board->show();
    return board;
  }

  Router router{appRouterConfig({{true, u"DISTRIBUTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
};

TEST_F(DistributorBoardTest, SpinnerStandsOnlyWhileTheFirstLoadRuns) {
  server.on("GET", "/api/partners/distributor/dashboard/",
            Reply::success(demoPayload()).after(std::chrono::milliseconds(300)));
  auto board = openBoard();
  EXPECT_FALSE(board->showsSpinner()) << "nothing runs yet";
  ASSERT_TRUE(waitUntil([&] { return board->showsSpinner(); })) << "the first-frame load";
  ASSERT_TRUE(waitUntil([&] { return !distributor->state().isLoading; }));
  EXPECT_FALSE(board->showsSpinner());

  QTest::mouseClick(board->findChild<QToolButton*>(u"distributorRefresh"_s), Qt::LeftButton);
  EXPECT_TRUE(distributor->state().isLoading);
  EXPECT_FALSE(board->showsSpinner()) << "a reload keeps the loaded tabs";
  ASSERT_TRUE(waitUntil([&] { return !distributor->state().isLoading; }));
  EXPECT_EQ(server.received("GET", u"/api/partners/distributor/dashboard/"_s).size(), 2);

  server.on("GET", "/api/partners/distributor/dashboard/", Reply::error(400, u"No agreement."_s));
  DistributorNotifier failing(distributorRepository, false);
  DistributorBoardScreen failed(router, &failing);
  await(failing.fetchDashboard());
  EXPECT_FALSE(failed.showsSpinner()) << "a failed first load shows the empty tabs";
}

TEST_F(DistributorBoardTest, FourTabsInOrderAndTheOtherTabsComeFromTheirBuilders) {
  DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::downline,
                                        [](const DistributorTabContext&) {
                                          auto* view = new QLabel(u"downline view"_s);
                                          view->setObjectName(u"downlineView"_s);
                                          return view;
                                        });
  auto board = openBoard();
  DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::downline, {});

  QTabBar* tabs = board->tabBar();
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), u"Earnings && KPIs"_s);
  EXPECT_EQ(tabs->tabText(1), u"Onboarded Clinics"_s);
  EXPECT_EQ(tabs->tabText(2), u"Onboarded Suppliers"_s);
  EXPECT_EQ(tabs->tabText(3), u"My Downline"_s);
  EXPECT_EQ(board->tabView(0), board->earningsTab());
  EXPECT_EQ(board->tabView(3)->objectName(), u"downlineView"_s);
  EXPECT_TRUE(board->tabView(1)->findChildren<QWidget*>().isEmpty()) << "no builder: empty";

  tabs->setCurrentIndex(3);
  EXPECT_TRUE(board->tabView(3)->isVisible());
  EXPECT_FALSE(board->earningsTab()->isVisible());
}

TEST_F(DistributorBoardTest, TheRouteOpensTheBoardThroughTheRegistry) {
  serviceLocator().registerLazySingleton<DistributorRepository>(
      [r = distributorRepository] { return r; });
  serveDashboard(demoPayload());
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerPartners(FeatureRegistries{screens, dialogs, figures});
  {
    NavigatorHost host(router, screens);
    host.resize(1000, 700);
    host.show();
    router.go(u"/distributor/dashboard"_s);
    EXPECT_NE(qobject_cast<DistributorBoardScreen*>(host.currentPageWidget()), nullptr);
    ASSERT_NE(distributorProvider().peek(), nullptr);
    EXPECT_TRUE(waitUntil([] {
      return distributorProvider().peek()->state().agreement.has_value();
    })) << "the notifier loads when it is made";
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(waitUntil([] { return distributorProvider().peek() == nullptr; }));
  serviceLocator().clear();
}

}  // namespace
}  // namespace hc
