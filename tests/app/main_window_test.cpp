#include "app/composition_root.h"
#include "core/edition_profile.h"
#include "core/first_frame_hold.h"
#include "core/network/api_client.h"
#include "core/offline/facility_hydration_service.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "core/ui/app_window.h"
#include "core/ui/desktop_window_manager.h"
#include "shell/auth/auth_notifier.h"
#include "shell/auth/auth_repository.h"
#include "shell/auth/ui/login_screen.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/root_app.h"
#include "shell/navigation/ui/router_pages.h"
#include "shell/navigation/ui/splash_boot_screen.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace hc {
namespace {

// The services of a signed-out machine: the encrypted store, hydration, the
// HTTP client and the sign-in repository, with no saved session.
class MainWindow : public ::testing::Test {
 protected:
  MainWindow() {
    EncryptedStorage::Options options;
    options.secureStorage = std::make_shared<test::FakeSecureStorage>();
    options.folders = StorageFolders{dir.path() + QStringLiteral("/support"),
                                     dir.path() + QStringLiteral("/documents")};
    options.zorel = &zorel;
    options.clock = &clock;
    auto storage = std::make_shared<EncryptedStorage>(std::move(options));
    test::await(storage->openEncryptedStorage());
    test::await(storage->mountCoreBoxes());
    installEncryptedStorage(storage);
    serviceLocator().registerLazySingleton<FacilityHydrationService>([] {
      return std::make_shared<FacilityHydrationService>(serviceLocator().get<ApiClient>());
    });
    // Nobody signed in on this machine: no saved session.
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<test::FakeSecureStorage>());
    serviceLocator().registerLazySingleton<ApiClient>(
        [] { return std::shared_ptr<ApiClient>(createApiClient()); });
    serviceLocator().registerLazySingleton<AuthRepository>([this] {
      return std::make_shared<ServerAuthRepository>(ServerAuthRepository::Dependencies{
          .client = *serviceLocator().get<ApiClient>(),
          .session = SessionManager::instance(),
          .queueMutation = {},
          .store = zorel,
      });
    });
    FirstFrameHold::instance().hold();
    DesktopWindowManager::prepare(window);
    QTest::qWait(0);  // the ready callback runs from the event loop
  }
  ~MainWindow() override {
    // Each start fills the process-wide registries again.
    featureDialogRegistry().clear();
    homeFigureRegistry().clear();
    delete &authNotifier();
    installEncryptedStorage(nullptr);
    serviceLocator().clear();
    SessionManager::resetInstance();
  }

  test::FakeClock clock;
  test::ScopedAppClock scopedClock{clock};
  test::LogCapture log;
  QTemporaryDir dir;
  store::Zorel zorel;
  AppWindow window;
};

// The window holds its first frame through the splash steps; a signed-out
// user then lands on the sign-in page. The facility was never hydrated, but
// without a session the hydration waits for the first sign-in.
TEST_F(MainWindow, ShowsTheSplashUntilItsStepsEndThenTheSignInPage) {
  EXPECT_EQ(window.windowTitle(), EditionProfile::current().nameEn);
  EXPECT_EQ(window.size(), QSize(1280, 820));

  auto* launch = window.findChild<QLabel*>(QStringLiteral("launchScreen"));
  ASSERT_NE(launch, nullptr);
  startUserInterface(window);
  QTest::qWait(0);  // the splash steps start from the event loop
  auto* root = qobject_cast<RootApp*>(window.content());
  ASSERT_NE(root, nullptr);
  EXPECT_NE(qobject_cast<SplashBootScreen*>(root->navigator()->currentPageWidget()), nullptr);
  EXPECT_TRUE(FirstFrameHold::instance().isHeld());
  EXPECT_FALSE(window.isContentVisible());

  clock.advance(std::chrono::milliseconds(1040));
  QTest::qWait(0);
  EXPECT_FALSE(FirstFrameHold::instance().isHeld());
  EXPECT_TRUE(window.isContentVisible());
  EXPECT_EQ(root->router().location(), QStringLiteral("/login"));
  EXPECT_NE(qobject_cast<LoginScreen*>(root->navigator()->currentPageWidget()), nullptr);
  EXPECT_TRUE(serviceLocator().isBuilt<FacilityHydrationService>());
  EXPECT_FALSE(log.allText().contains(QStringLiteral("Starting Initial Facility Hydration")));
  EXPECT_FALSE(log.allText().contains(QStringLiteral("Failed to complete Initial Hydration")));
  EXPECT_TRUE(log.contains(LogLevel::info,
                           QStringLiteral("Facility hydration waits for the first sign-in.")));
  EXPECT_FALSE(log.allText().contains(QStringLiteral("Pre-warm storage non-fatal check")));
  EXPECT_FALSE(log.allText().contains(QStringLiteral("Initialization pipeline execution failure")));
  test::saveScreenshot(window, QStringLiteral("screens"), QStringLiteral("main_window"));
}

// A launch that names a route skips the splash: the window shows at once and
// a signed-out user is sent to the sign-in page before the route.
TEST_F(MainWindow, AStartRouteOpensWithoutTheSplash) {
  const QString program = QStringLiteral("healthclient");
  EXPECT_EQ(startRouteFromArguments({program}), std::nullopt);
  EXPECT_EQ(startRouteFromArguments({program, QStringLiteral("--verbose")}), std::nullopt);
  const std::optional<QString> route =
      startRouteFromArguments({program, QStringLiteral("/supervisor/matrix")});
  ASSERT_EQ(route, QStringLiteral("/supervisor/matrix"));

  startUserInterface(window, route);
  QTest::qWait(0);
  auto* root = qobject_cast<RootApp*>(window.content());
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(FirstFrameHold::instance().isHeld());
  EXPECT_TRUE(window.isContentVisible());
  EXPECT_EQ(root->router().location(), QStringLiteral("/login"));
  EXPECT_NE(qobject_cast<LoginScreen*>(root->navigator()->currentPageWidget()), nullptr);
}

}  // namespace
}  // namespace hc
