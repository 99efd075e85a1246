#pragma once
// The ICU and labour screens over the loopback server: the shared client and
// a SpecialtyClinicalRepository over it (real cache boxes, a recording
// outbox, a switchable offline flag) in the service locator, the area's
// screens and dialogs in the registries, a recording message bar and a
// shown window.

#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "features/acute/acute_area.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "features/acute/state/partogram_entries_provider.h"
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
#include "support/recording_haptics.h"
#include "support/recording_message_bar.h"
#include "support/recording_outbox.h"

namespace hc::test {

class IcuLabourTest : public WidgetTest, public CacheBoxFixture {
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
    serviceLocator().registerLazySingleton<SpecialtyClinicalRepository>([this] {
      return std::make_shared<SpecialtyClinicalRepository>(
          WriteChannel{.client = client,
                       .outbox = outbox,
                       .session = &session,
                       .offline = [this] { return offline; },
                       .uuids = [] { return QStringLiteral("offline-1"); }});
    });
    featureDialogRegistry().clear();
    registerAcute(FeatureRegistries{screens, featureDialogRegistry(), homeFigures});
    window.resize(900, 760);
    window.show();
  }

  void TearDown() override {
    window.hide();
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    // Values released by their holders go on the next turn.
    QCoreApplication::processEvents();
    flushDeletes();
    EXPECT_EQ(partogramEntriesProvider().size(), 0u) << "a partogram list outlived its screen";
    featureDialogRegistry().clear();
    serviceLocator().clear();
    // A request still on its way holds the client (and through it the
    // clock and the session of this fixture): let it end first.
    EXPECT_TRUE(waitUntil([this] { return client.use_count() == 1; }));
    WidgetTest::TearDown();
  }

  std::shared_ptr<SpecialtyClinicalRepository> repository() {
    return serviceLocator().get<SpecialtyClinicalRepository>();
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
  bool offline = false;
  Router router{appRouterConfig({{true, QStringLiteral("DOCTOR")}, {}, std::nullopt})};
  ScopedMessageBar messages;
  ScopedHaptics haptics;
  QWidget window;
};

}  // namespace hc::test
