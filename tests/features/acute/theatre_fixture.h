#pragma once
// The theatre screens and sheets over the loopback server: the shared
// client, the acute area's repository and the finance repository in the
// service locator (real cache boxes, a recording outbox), the area's screens
// and dialogs in the registries, a recording message bar, a router signed in
// as a surgeon and a shown window.

#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "features/acute/acute_area.h"
#include "features/acute/data/surgery_repository.h"
#include "features/finance/data/finance_repository.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"
#include "support/recording_message_bar.h"
#include "support/recording_outbox.h"

namespace hc::test {

class TheatreTest : public WidgetTest, public CacheBoxFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    storage->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    serviceLocator().clear();
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    serviceLocator().registerLazySingleton<FinanceRepository>([this] {
      WriteChannel channel{.client = client,
                           .outbox = outbox,
                           .session = &session,
                           .offline = [] { return false; },
                           .uuids = [] { return QStringLiteral("offline-1"); }};
      return std::make_shared<ServerFinanceRepository>(
          ServerFinanceRepository::Dependencies{.channel = channel, .clock = &clock});
    });
    registerAcuteRepositories(serviceLocator());
    featureDialogRegistry().clear();
    registerAcute(FeatureRegistries{screens, featureDialogRegistry(), homeFigures});
    server.on("GET", "/api/hospital/cashier/shifts/", Reply::success(nullptr));
    server.on("GET", "/api/finance/expenses/", Reply::success(ServerJson::array()));
    window.resize(900, 760);
    window.show();
  }

  void TearDown() override {
    window.hide();
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    // Notifiers released by their holders go on the next turn.
    QCoreApplication::processEvents();
    flushDeletes();
    featureDialogRegistry().clear();
    serviceLocator().clear();
    // A request still on its way holds the client (and through it the
    // clock and the session of this fixture): let it end first.
    EXPECT_TRUE(waitUntil([this] { return client.use_count() == 1; }));
    WidgetTest::TearDown();
  }

  std::shared_ptr<SurgeryRepository> surgeries() {
    return serviceLocator().get<SurgeryRepository>();
  }

  static QString reportPath(qint64 caseId) {
    return QStringLiteral("/api/doctor/surgeries/%1/operative-report/").arg(caseId);
  }

  // The JSON bodies of the POST requests to `path`, in order.
  std::vector<ServerJson> posted(const QString& path) const {
    std::vector<ServerJson> bodies;
    for (const ReceivedRequest& r : server.received("POST", path)) bodies.push_back(r.json());
    return bodies;
  }

  ScreenRegistry screens;
  HomeFigureRegistry homeFigures;
  LoopbackServer server;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
  FakeClock clock;
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  Router router{appRouterConfig({{true, QStringLiteral("SURGEON")}, {}, std::nullopt})};
  ScopedMessageBar messages;
  QWidget window;
};

}  // namespace hc::test
