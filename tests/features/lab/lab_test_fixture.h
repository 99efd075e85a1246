#pragma once
// The laboratory area over the loopback server: the shared client, the
// laboratory's repositories in the service locator, its dialogs in the
// feature dialog registry, a recording message bar, haptics and printer,
// and a shown window for screens and dialogs.

#include "core/network/api_client.h"
#include "core/print/thermal_printer_service.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "features/lab/data/accession_repository.h"
#include "features/lab/data/lis_repository.h"
#include "features/lab/lab_area.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/lis_quick_operations.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"
#include "support/recording_haptics.h"
#include "support/recording_message_bar.h"
#include "support/recording_printer_channel.h"

namespace hc::test {

class LabTest : public WidgetTest {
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
    serviceLocator().registerLazySingleton<LisQuickOperations>(
        [this] { return std::make_shared<ApiLisQuickOperations>(client); });
    registerLabRepositories(serviceLocator());
    featureDialogRegistry().clear();
    registerLab(FeatureRegistries{screens, featureDialogRegistry(), homeFigures});
    ThermalPrinterService::setInstance(std::make_unique<ThermalPrinterService>(printer));
    window.resize(900, 760);
    window.show();
  }

  void TearDown() override {
    window.hide();
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    ThermalPrinterService::setInstance(nullptr);
    featureDialogRegistry().clear();
    serviceLocator().clear();
    // A request still on its way holds the client (and through it the
    // clock and the session of this fixture): let it end first.
    EXPECT_TRUE(waitUntil([this] { return client.use_count() == 1; }));
    WidgetTest::TearDown();
  }

  std::shared_ptr<AccessionRepository> accessions() {
    return serviceLocator().get<AccessionRepository>();
  }
  std::shared_ptr<LisRepository> lis() { return serviceLocator().get<LisRepository>(); }

  // The content of type T of a bottom sheet or centred dialog still open over
  // the window, or nullptr (a closed one waits for its deletion).
  template <typename T>
  T* openOverlay() {
    for (T* content : window.findChildren<T*>()) {
      if (BottomSheet* sheet = BottomSheet::of(content); sheet && sheet->isOpen()) return content;
      if (CentredDialog* dialog = CentredDialog::of(content); dialog && dialog->isOpen())
        return content;
    }
    return nullptr;
  }

  // Waits until the server has received `count` requests in all.
  void waitForRequests(int count) { ASSERT_TRUE(server.waitForRequests(count)); }

  // The JSON bodies of the requests to `path` (POST), in order.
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
  std::shared_ptr<RecordingPrinterChannel> printer = std::make_shared<RecordingPrinterChannel>();
  ScopedMessageBar messages;
  ScopedHaptics haptics;
  QWidget window;
};

// A tube object as the server sends it.
inline ServerJson tubeJson(long long id, const char* barcode, const char* status = "received") {
  return {{"id", id},           {"accession_barcode", barcode}, {"tube_color", "Lavender"},
          {"status", status},   {"hemolysis_index", 0},         {"icterus_index", 0},
          {"lipemia_index", 0}, {"is_rejected", false}};
}

}  // namespace hc::test
