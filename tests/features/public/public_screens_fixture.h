/*
 * Gives each test a fresh client, outbox and set of screens, and clears the state shared by the
 * whole process around it. SetUp fills the service locator with factories that hand out the
 * fixture's own client and outbox, then registers the public screens and signs out. A test sets
 * replies on the server, calls open() for a location and reads the outcome from the page, from
 * requests() or from the message bar. The router and navigator are built by the first open() and
 * reused by later ones. TearDown removes the widgets before the services they use.
 */
#pragma once
// The public catalogue screens over a loopback server, as anyone opens them:
// a client with no session (tests sign a role in when they need one), the
// locator's client, master catalogues and partner repository (its writes into
// a recording outbox), the public screens in a registry, and a navigator
// whose router lets signed-out users onto the public paths.

#include "features/partners/data/offline_partner_repository.h"
#include "features/public/public_area.h"
#include "features/public/state/public_catalog_notifier.h"

#include "core/network/api_client.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/offline/connectivity_watcher.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "shell/auth/auth_notifier.h"
#include "shell/auth/auth_repository.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/fake_auth_repository.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/loopback_server.h"
#include "support/recording_message_bar.h"
#include "support/recording_outbox.h"

#include <QApplication>

#include <memory>

namespace hc::test {

class PublicScreensTest : public WidgetTest, public CacheBoxFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    auto source = std::make_unique<FakeConnectivitySource>(QStringList{QStringLiteral("wifi")});
    // The raw pointer is taken before ownership moves away, so that setOffline() can still reach
    // the source. It is good only while this source stays installed.
    connectivity = source.get();
    hc::testing::installConnectivitySource(std::move(source));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), SessionManager::instance());

    // Starts from an empty locator, so that no factory from an earlier test is left. The factories
    // below capture `this` and must be cleared before the fixture goes.
    serviceLocator().clear();
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    serviceLocator().registerLazySingleton<AuthRepository>(
        [] { return std::make_shared<FakeAuthRepository>(); });
    serviceLocator().registerLazySingleton<ClinicalCatalogRepository>(
        [this] { return std::make_shared<ClinicalCatalogRepository>(client); });
    serviceLocator().registerLazySingleton<PartnerRepository>([this] {
      return std::make_shared<OfflinePartnerRepository>(
          WriteChannel{.client = client,
                       .outbox = outbox,
                       .session = &SessionManager::instance(),
                       .offline = {},
                       .uuids = [] { return QStringLiteral("offline-1"); }});
    });
    // The family outlives a single screen; without a reset, rows kept by one test would show up in
    // the next.
    publicCatalogFamily().reset();
    featureDialogRegistry().clear();
    registerPublic(FeatureRegistries{screens, featureDialogRegistry(), figures});
    setRole(QString());
  }

  void TearDown() override {
    // The host was built on a reference to the router, so it goes first.
    host.reset();
    router.reset();
    publicCatalogFamily().reset();
    flushDeletes();
    // Handling events can queue further deletions, so they are flushed once before and once after.
    QCoreApplication::processEvents();
    flushDeletes();
    featureDialogRegistry().clear();
    hc::testing::installConnectivitySource(nullptr);
    serviceLocator().clear();
    WidgetTest::TearDown();
  }

  // Signs `role` in (the user only: the screens read the role), or signs
  // out when it is empty.
  void setRole(const QString& role) {
    if (role.isEmpty()) {
      await(authNotifier().logout());
      return;
    }
    UserProfile user;
    user.id = 7;
    user.username = role.toLower();
    user.role = role;
    authNotifier().applyRegisteredUser(user);
  }

  void setOffline(bool offline) {
    connectivity->setCurrent(offline ? QStringList{QStringLiteral("none")}
                                     : QStringList{QStringLiteral("wifi")});
  }

  // Opens `location` in a navigator signed in as the current role (or out).
  QWidget* open(const QString& location) {
    // The sign-in state is handed to the router here, at the first open() only. A later setRole()
    // changes what authNotifier() reports but builds no new router, so a test whose route depends
    // on the role signs it in first.
    if (!host) {
      const AuthState& auth = authNotifier().state();
      router = std::make_unique<Router>(appRouterConfig(
          {{auth.isAuthenticated, auth.user ? auth.user->role : QString()}, {}, std::nullopt}));
      host = std::make_unique<NavigatorHost>(*router, screens);
      host->resize(1280, 820);
      host->show();
    }
    router->go(location);
    // Lets the navigation take effect before the page is read. Replies may still be on their way,
    // so callers wait for the content they need.
    QCoreApplication::processEvents();
    return host->currentPageWidget();
  }

  QList<ReceivedRequest> requests(const QString& path) const {
    return server.received("GET", path);
  }

  LoopbackServer server;
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  FakeConnectivitySource* connectivity = nullptr;
  ScreenRegistry screens;
  HomeFigureRegistry figures;
  std::unique_ptr<Router> router;
  std::unique_ptr<NavigatorHost> host;
  ScopedMessageBar messages;
};

}  // namespace hc::test
