/*
 * Wires real client and repository objects to a local server, so that a sheet opened from the
 * registry sends genuine requests. A test finds the open sheet with shown(), works it and then
 * looks at the server and the messages. SetUp() fills the application-wide locator and registry,
 * and TearDown() empties them in a fixed order: widgets first, then the registrations, then a wait
 * until the client is released.
 */
#pragma once
// The consultation's specialty sheets over the loopback server: the shared
// client and the specialty repository in the service locator (online only,
// a recording outbox that must stay empty), the sheets in the dialog
// registry, a recording message bar, the fake clock as the application's
// clock and a shown window.

#include "core/clock.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "features/acute/specialty_tools_registration.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"
#include "support/recording_message_bar.h"
#include "support/recording_outbox.h"

namespace hc::test {

// Base class for tests of these sheets. Its members are what the registered services use, so they
// must stay alive until TearDown() has finished.
class SpecialtyToolsTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    setAppClock(&clock);
    // The token is stored before the client is made, so the session built on this storage has one
    // to offer.
    storage->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    // The client must sign with the key the server expects. The fixed version and zero clock
    // offset keep requests alike from run to run.
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    // The locator is shared by the whole program and may still hold entries from an earlier test.
    serviceLocator().clear();
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    // The function runs on first use and not here; it reads the fixture's members at that moment.
    serviceLocator().registerLazySingleton<SpecialtyClinicalRepository>([this] {
      return std::make_shared<SpecialtyClinicalRepository>(
          WriteChannel{.client = client,
                       .outbox = outbox,
                       .session = &session,
                       .offline = [] { return false; },
                       .uuids = [] { return QStringLiteral("uuid-1"); }});
    });
    featureDialogRegistry().clear();
    registerSpecialtyTools(FeatureRegistries{screens, featureDialogRegistry(), homeFigures});
    window.resize(640, 900);
    window.show();
  }

  void TearDown() override {
    window.hide();
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // The event turn in between can schedule further deletions, so they are carried out a second
    // time.
    flushDeletes();
    QCoreApplication::processEvents();
    flushDeletes();
    featureDialogRegistry().clear();
    serviceLocator().clear();
    // A count of 1 leaves the fixture as the sole holder. The locator must be cleared first, or
    // its own reference would keep the count higher.
    EXPECT_TRUE(waitUntil([this] { return client.use_count() == 1; }));
    EXPECT_TRUE(outbox->writes.empty()) << "online only";
    setAppClock(nullptr);
    WidgetTest::TearDown();
  }

  std::shared_ptr<SpecialtyClinicalRepository> repository() {
    return serviceLocator().get<SpecialtyClinicalRepository>();
  }

  // The open sheet's content of type T, or nullptr.
  template <typename T>
  T* shown() {
    for (BottomSheet* sheet : window.findChildren<BottomSheet*>(Qt::FindDirectChildrenOnly)) {
      // A closed sheet can still be a child of the window, so being found is not enough.
      if (!sheet->isOpen()) continue;
      if (auto* dialog = qobject_cast<T*>(sheet->content())) return dialog;
    }
    return nullptr;
  }

  ScreenRegistry screens;
  HomeFigureRegistry homeFigures;
  LoopbackServer server;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  // Declared after the storage because it is built from it.
  SessionManager session{storage};
  FakeClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 30), Qt::UTC)};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  ScopedMessageBar messages;
  QWidget window;
};

}  // namespace hc::test
