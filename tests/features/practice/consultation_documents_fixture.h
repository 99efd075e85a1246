/*
 * Points the application's shared services at test doubles for the length of one test. SetUp swaps
 * the clock, settings, printer, service locator and dialog registry, then shows an empty window in
 * which sheets open. Requests go through one ApiClient to the loopback server, and shown() finds
 * the sheet a test has opened. TearDown first destroys the widgets, then waits for the client to
 * be released, and last puts the saved services back.
 */
#pragma once
// The sick-leave and visit-summary sheets over the loopback server: the
// shared client in the service locator, the server as the site of the print
// pages, the sheets in the dialog registry, and doubles for the message bar,
// the print service, the launcher, the haptics and the date picker, with the
// fake clock as the application's clock and a shown window.

#include "core/app_settings.h"
#include "core/clock.h"
#include "core/network/api_client.h"
#include "core/print/a4_print_service.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "features/practice/consultation_documents_registration.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_date_time_picker.h"
#include "support/fake_secure_storage.h"
#include "support/fake_url_launcher.h"
#include "support/loopback_server.h"
#include "support/recording_a4_print_service.h"
#include "support/recording_haptics.h"
#include "support/recording_message_bar.h"

namespace hc::test {

class ConsultationDocumentsTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    setAppClock(&clock);
    // The whole settings object is kept for TearDown; the copy changes just the server address.
    savedSettings = appSettings();
    AppSettings settings = savedSettings;
    settings.serverBaseUrl = server.baseUrl();
    setAppSettings(settings);
    previousPrinter = setA4PrintService(printer);
    // The token is stored before the client is built on the session, so requests start from a
    // signed-in state.
    storage->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    // Cleared first so that a registration left by an earlier test cannot answer in place of this
    // client.
    serviceLocator().clear();
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    featureDialogRegistry().clear();
    registerConsultationDocuments(FeatureRegistries{screens, featureDialogRegistry(), homeFigures});
    window.resize(640, 1000);
    window.show();
  }

  void TearDown() override {
    window.hide();
    // The window is a member and outlives TearDown, so its sheets are deleted here, while the
    // services they use are still registered.
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    QCoreApplication::processEvents();
    // A second flush, because the events just processed may have scheduled more deletions.
    flushDeletes();
    featureDialogRegistry().clear();
    serviceLocator().clear();
    // A count of 1 means that the fixture holds the last reference and no widget or pending call
    // still uses the client. EXPECT lets the restoring below run even if the wait fails.
    EXPECT_TRUE(waitUntil([this] { return client.use_count() == 1; }));
    setA4PrintService(std::move(previousPrinter));
    setAppSettings(savedSettings);
    // The clock is a member of this fixture, so its pointer must not stay behind.
    setAppClock(nullptr);
    WidgetTest::TearDown();
  }

  // Returns the content of the first open sheet that is a T, or null. Closed sheets still waiting
  // for deletion are skipped, so null can also serve as proof that a sheet has closed.
  template <typename T>
  T* shown() {
    for (BottomSheet* sheet : window.findChildren<BottomSheet*>(Qt::FindDirectChildrenOnly)) {
      if (!sheet->isOpen()) continue;
      if (auto* dialog = qobject_cast<T*>(sheet->content())) return dialog;
    }
    return nullptr;
  }

  // Members are destroyed in reverse order: the client goes before the clock, session and server
  // it was built on.
  ScreenRegistry screens;
  HomeFigureRegistry homeFigures;
  LoopbackServer server;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
  FakeClock clock{QDateTime(QDate(2024, 1, 10), QTime(9, 0), Qt::LocalTime)};
  std::shared_ptr<ApiClient> client;
  AppSettings savedSettings;
  std::shared_ptr<RecordingA4PrintService> printer = std::make_shared<RecordingA4PrintService>();
  std::shared_ptr<A4PrintService> previousPrinter;
  ScopedMessageBar messages;
  ScopedUrlLauncher launcher;
  ScopedHaptics haptics;
  ScopedDateTimePicker picker;
  QWidget window;
};

}  // namespace hc::test
