#pragma once
// The lab_services area over the loopback server: the shared client, the
// area's repositories in the service locator, its screens in a registry, a
// recording message bar and a shown window for screens, sheets and dialogs.

#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/lab_services_area.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"
#include "support/recording_message_bar.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace hc::test {

class LabServicesTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // English unless a test switches (the application starts in Arabic).
    setLanguage("en");
    storage->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    serviceLocator().clear();
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    registerLabServicesRepositories(serviceLocator());
    featureDialogRegistry().clear();
    registerLabServices(FeatureRegistries{screens, featureDialogRegistry(), homeFigures});
    window.resize(900, 760);
    window.show();
  }

  void TearDown() override {
    window.hide();
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    featureDialogRegistry().clear();
    serviceLocator().clear();
    // A request still on its way holds the client: let it end first.
    EXPECT_TRUE(waitUntil([this] { return client.use_count() == 1; }));
    WidgetTest::TearDown();
  }

  std::shared_ptr<LabServicesRepository> repository() {
    return serviceLocator().get<LabServicesRepository>();
  }

  // The JSON bodies of the requests `method` `path` received, in order.
  std::vector<ServerJson> bodies(const QByteArray& method, const QString& path) const {
    std::vector<ServerJson> result;
    for (const ReceivedRequest& r : server.received(method, path)) result.push_back(r.json());
    return result;
  }

  template <typename T = QWidget>
  T* child(const QString& name) const {
    return window.findChild<T*>(name);
  }
  void type(const QString& field, const QString& text) const {
    auto* edit = child<QLineEdit>(field);
    ASSERT_NE(edit, nullptr) << field.toStdString();
    edit->setText(text);
  }
  void click(const QString& button) const {
    auto* b = child<QAbstractButton>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    ASSERT_TRUE(b->isEnabled()) << button.toStdString();
    b->click();
  }

  ScreenRegistry screens;
  HomeFigureRegistry homeFigures;
  LoopbackServer server;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
  FakeClock clock;
  std::shared_ptr<ApiClient> client;
  ScopedMessageBar messages;
  QWidget window;
};

}  // namespace hc::test
