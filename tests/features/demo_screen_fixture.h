#pragma once
// An area's screens as ./run.sh shows them to a demo user: the development
// server in this process, a client signed in as the demo user of a role, the
// locator filled as at start-up (client, sync engine, the areas'
// repositories), the areas' screens and dialogs in the registries, and a
// navigator that builds each route's screen through them.
//
//   class LabArabicTexts : public test::DemoScreenTest {
//     void SetUp() override {
//       DemoScreenTest::SetUp();
//       start(u"LAB_TECH"_s, registerLabRepositories, registerLab);
//     }
//   };
//   QWidget* screen = open(u"/lis/accession"_s);
//   EXPECT_TRUE(test::scanArabicScreen(*screen).empty());

#include "dev_server.h"

#include "core/geography/geography_notifier.h"
#include "core/network/api_client.h"
#include "core/notifications/notification_centre_notifier.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/offline/connectivity_watcher.h"
#include "core/offline/facility_hydration_service.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/patient_local_repository.h"
#include "core/offline/sync_engine.h"
#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "shell/auth/auth_notifier.h"
#include "shell/auth/auth_repository.h"
#include "shell/auth/user_profile.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/lis_quick_operations.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_auth_repository.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/loopback_server.h"
#include "support/recording_message_bar.h"
#include "support/visible_text_scan.h"

#include <QApplication>

#include <chrono>
#include <functional>
#include <memory>

namespace hc::test {

class DemoScreenTest : public WidgetTest, public CacheBoxFixture {
 protected:
  using RegisterRepositories = std::function<void(ServiceLocator&)>;
  using RegisterArea = std::function<void(const FeatureRegistries&)>;

  void SetUp() override {
    WidgetTest::SetUp();
    hc::testing::installConnectivitySource(
        std::make_unique<FakeConnectivitySource>(QStringList{QStringLiteral("wifi")}));
  }

  // Signs in as the demo user of `role`, then registers each area's
  // repositories and screens (the areas the screens reach through the
  // registries included).
  void start(const QString& role, std::vector<RegisterRepositories> repositories,
             std::vector<RegisterArea> areas) {
    const devserver::DemoUser* user = nullptr;
    for (const devserver::DemoUser& candidate : dev.users()) {
      if (candidate.role == role) user = &candidate;
    }
    ASSERT_NE(user, nullptr) << role.toStdString();
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), SessionManager::instance());
    const ApiReply signIn = await(
        client->post(QStringLiteral("token/"),
                     Json{{"username", user->username.toStdString()}, {"password", "demo-pass"}}));
    const Json& data = signIn.body["data"];
    await(SessionManager::instance().saveTokens(textOr(data, "access"), textOr(data, "refresh")));
    await(SessionManager::instance().setTenantId(textOr(data["user_profile"], "clinic_id")));
    await(SessionManager::instance().setUserRole(role));
    profile = userProfileFromJson(data["user_profile"]);

    serviceLocator().clear();
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    serviceLocator().registerLazySingleton<SyncEngine>([this] {
      return std::make_shared<SyncEngine>(client, outboxBoxesOf(encryptedStorage()),
                                          SessionManager::instance(), clock);
    });
    // The application's auth notifier outlives the test: it is built once,
    // over a repository that needs no server.
    serviceLocator().registerLazySingleton<AuthRepository>(
        [] { return std::make_shared<FakeAuthRepository>(); });
    authNotifier().applyRegisteredUser(profile);
    serviceLocator().clear();

    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    serviceLocator().registerLazySingleton<SyncEngine>([this] {
      return std::make_shared<SyncEngine>(client, outboxBoxesOf(encryptedStorage()),
                                          SessionManager::instance(), clock);
    });
    serviceLocator().registerLazySingleton<AuthRepository>([this] {
      ServerAuthRepository::Dependencies deps{
          .client = *client, .session = SessionManager::instance(), .queueMutation = {}};
      return std::make_shared<ServerAuthRepository>(std::move(deps));
    });
    serviceLocator().registerLazySingleton<PatientLocalRepository>([] {
      return std::make_shared<PatientLocalRepository>(serviceLocator().get<SyncEngine>(), newUuidV4,
                                                      patientSsotRepository());
    });
    serviceLocator().registerLazySingleton<ClinicalCatalogRepository>(
        [this] { return std::make_shared<ClinicalCatalogRepository>(client); });
    serviceLocator().registerLazySingleton<LisQuickOperations>(
        [this] { return std::make_shared<ApiLisQuickOperations>(client); });
    for (const auto& add : repositories) add(serviceLocator());
    featureDialogRegistry().clear();
    for (const auto& add : areas) add(FeatureRegistries{screens, featureDialogRegistry(), figures});
    // The process-wide notifiers that screens reach (the bell, the location
    // picker) over this test's client; TearDown drops them again.
    hc::testing::installNotificationCentre(
        std::make_unique<NotificationCentreNotifier>(client, SessionManager::instance()));
    geography = std::make_unique<GeographyNotifier>(*client);
    hc::testing::setGeographyNotifier(geography.get());
    // As the splash screen does once: the facility's catalogues, beds and
    // patients into the local boxes.
    EXPECT_TRUE(await(FacilityHydrationService(client).hydrateFacility()));

    router = std::make_unique<Router>(appRouterConfig({{true, role}, {}, std::nullopt}));
    host = std::make_unique<NavigatorHost>(*router, screens);
    host->resize(1280, 820);
    host->show();
  }

  void TearDown() override {
    dialog.reset();
    host.reset();
    if (releaseAreaState) releaseAreaState();
    flushDeletes();
    // Notifiers released by their holders go on the next turn.
    QCoreApplication::processEvents();
    flushDeletes();
    router.reset();
    hc::testing::installNotificationCentre(nullptr);
    hc::testing::setGeographyNotifier(nullptr);
    geography.reset();
    featureDialogRegistry().clear();
    serviceLocator().clear();
    // A request still on its way holds the client: let it end first.
    EXPECT_TRUE(waitUntil([this] { return !client || client.use_count() == 1; }));
    client.reset();
    hc::testing::installConnectivitySource(nullptr);
    WidgetTest::TearDown();
  }

  // Goes to `path` (with `extra` as the route's extra value) and returns the
  // page's screen once its loads are done.
  QWidget* open(const QString& path, const QVariant& extra = {}) {
    router->go(path, extra);
    waitForQuiet();
    return host->currentPageWidget();
  }

  // Builds the feature dialog `name` as its opener would, shows it on its
  // own and returns it once its loads are done (nullptr when no area added
  // it). It lives until the next call or the end of the test.
  QWidget* openDialog(const QString& name, const QVariantMap& arguments = {}) {
    dialog.reset();
    const DialogFactory* factory = featureDialogRegistry().findDialog(name);
    if (!factory) return nullptr;
    dialog.reset((*factory)(DialogArguments{arguments}));
    dialog->resize(dialog->sizeHint().expandedTo(QSize(560, 640)));
    dialog->show();
    waitForQuiet();
    return dialog.get();
  }

  // Fails the test with every text of `screen` that the scanner reports
  // (support/visible_text_scan.h); HC_SCAN_DUMP=1 prints all of its texts.
  static void expectArabicTexts(const QWidget& screen, const TextScanOptions& options,
                                const QString& what) {
    if (qEnvironmentVariableIsSet("HC_SCAN_DUMP")) {
      for (const VisibleText& shown : visibleTexts(screen)) qInfo() << shown.text << shown.where;
    }
    const std::vector<TextFinding> findings = scanArabicScreen(screen, options);
    EXPECT_TRUE(findings.empty()) << what.toStdString() << "\n" << describe(findings);
  }

  // The same for an English screen (no Arabic text that is not data).
  static void expectEnglishTexts(const QWidget& screen, const TextScanOptions& options,
                                 const QString& what) {
    const std::vector<TextFinding> findings = scanEnglishScreen(screen, options);
    EXPECT_TRUE(findings.empty()) << what.toStdString() << " (English)\n" << describe(findings);
  }

  // Processes events until the development server has seen no request for a
  // while and no connection is open.
  void waitForQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(600)) {
    qsizetype seen = -1;
    auto since = std::chrono::steady_clock::now();
    waitUntil(
        [&] {
          const qsizetype now = dev.server().received().size();
          if (now != seen) {
            seen = now;
            since = std::chrono::steady_clock::now();
            return false;
          }
          return std::chrono::steady_clock::now() - since > quiet;
        },
        std::chrono::seconds(20));
  }

  // Drops what an area keeps for the application's lifetime (its providers),
  // so that nothing holds this test's client once it ends.
  std::function<void()> releaseAreaState;

  devserver::DevServer dev{devserver::DevServerOptions{
      0, LoopbackServer::testSigningKey(), QStringLiteral("demo-pass"), std::chrono::seconds(600)}};
  FakeClock clock;
  std::shared_ptr<ApiClient> client;
  UserProfile profile;
  ScreenRegistry screens;
  HomeFigureRegistry figures;
  std::unique_ptr<Router> router;
  std::unique_ptr<NavigatorHost> host;
  std::unique_ptr<QWidget> dialog;
  std::unique_ptr<GeographyNotifier> geography;
  ScopedMessageBar messages;
};

}  // namespace hc::test
