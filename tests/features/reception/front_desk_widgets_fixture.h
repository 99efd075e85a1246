/*
 * Puts the process-wide state a front-desk screen depends on (session, language, connectivity,
 * notification centre, sheet duration) into a known condition before each test and resets it
 * afterwards. SetUp registers the server's answers, shows the host window and lastly notes how
 * many owners the client and the repository have. TearDown first waits for those counts to fall
 * back, and only then takes the shared state apart. A derived fixture therefore runs the base
 * SetUp before its own steps and the base TearDown after them.
 */
#pragma once
// The front desk's screens over a shown window, on the front-desk fixture:
// the loopback server answers the desk's loads (rows and doctors that a test
// may change), the message bar is recorded, sheets open without animation and
// the texts are English unless a test switches.

#include "front_desk_fixture.h"

#include "core/i18n/locale_notifier.h"
#include "core/notifications/notification_centre_notifier.h"
#include "core/offline/connectivity_watcher.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "shell/navigation/router.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_secure_storage.h"
#include "support/recording_message_bar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace hc::test {

class FrontDeskWidgetsFixture : public FrontDeskFixture {
 protected:
  void SetUp() override {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    setLanguage("en");
    loadAppFonts();
    loadMaterialIconFont();
    BottomSheet::setAnimationDuration(0);
    featureDialogRegistry().clear();
    setOnline(true);
    server.on("GET", "/api/notifications/", Reply::success(ServerJson::array()));
    hc::testing::installNotificationCentre(
        std::make_unique<NotificationCentreNotifier>(client, session, clock));
    // Three rows under the ids 11, 12 and 13, one current and two waiting. Their phones differ on
    // purpose: a number, "MASKED" and "N/A".
    serveQueue(Json::array({row(11, 3, "with_doctor", "Omar Saleh", "777111222")}),
               Json::array({row(12, 4, "waiting", "Huda Ali", "MASKED"),
                            row(13, 5, "scheduled", "Sami Noor", "N/A")}),
               3);
    server.on("GET", "/api/queue/tasks/", Reply::success(ServerJson::array()));
    server.on("GET", "/api/hospital/cashier/shifts/", Reply::success(nullptr));
    // Doctor 6 has an id and nothing else, so the desk's load also meets an entry without name or
    // picture.
    server.on("GET", "/api/catalog/doctors/",
              Reply::success({{{"id", 5},
                               {"full_name", "Amal Nasser"},
                               {"profile_picture", "https://img.example/amal.png"}},
                              {{"id", 6}}}));
    host.resize(1000, 800);
    host.show();
    // Counted after the notification centre was built with the client, so a reference it keeps
    // belongs to the baseline and TearDown does not wait for it.
    clientUses = client.use_count();
    repositoryUses = repository.use_count();
  }
  // Derived fixtures delete their screens first. Requests still on their way
  // hold the repository and the client, which refer to this fixture's clock
  // and session: wait for them before the fixture goes.
  void TearDown() override {
    // At most the baseline, not exactly it: an owner counted in SetUp may already be gone.
    EXPECT_TRUE(waitUntil([this] {
      return client.use_count() <= clientUses && repository.use_count() <= repositoryUses;
    }));
    QCoreApplication::processEvents();
    while (auto* sheet = host.findChild<BottomSheet*>()) delete sheet;
    // processEvents alone leaves deleteLater objects alive when no event loop runs, so their
    // deletion is forced here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    featureDialogRegistry().clear();
    waitUntil([] { return notificationCentre().callsInProgress() == 0; });
    hc::testing::installNotificationCentre(nullptr);
    hc::testing::installConnectivitySource(nullptr);
    BottomSheet::setAnimationDuration(250);
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  static void setLanguage(const char* code) {
    await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
  }
  static void setOnline(bool online) {
    hc::testing::installConnectivitySource(std::make_unique<FakeConnectivitySource>(
        online ? QStringList{QStringLiteral("wifi")} : QStringList{QStringLiteral("none")}));
  }

  static Json row(int id, int number, const char* status, const char* name, const char* phone,
                  const char* allergies = "") {
    // The patient id follows from the row id: row(12, ...) belongs to patient "P-12".
    return Json{{"id", id},
                {"queue_number", number},
                {"status", status},
                {"doctor_name", "Amal Nasser"},
                {"time_slot", "09:30"},
                {"patient",
                 {{"patient_id", "P-" + std::to_string(id)},
                  {"full_name", name},
                  {"phone", phone},
                  {"allergies", allergies}}}};
  }
  void serveQueue(const Json& current, const Json& waiting, int total) {
    // The total is passed in rather than counted from the arrays, so a test can serve a number
    // that differs from its rows.
    server.on("GET", "/api/queue/live/",
              Reply::success({{"current", current}, {"waiting", waiting}, {"total", total}}));
  }

  qsizetype requests(const char* method, const char* path) const {
    return server.received(method, QString::fromLatin1(path)).size();
  }

  template <typename W>
  static W* child(const QWidget* parent, const char* name) {
    // A missing widget fails the test but does not stop it, and the caller then gets null.
    W* found = parent ? parent->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
  static void settle() {
    // Handling one event may post another, hence three passes; timers that are not yet due are not
    // waited for.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  long clientUses = 0;
  long repositoryUses = 0;
  ScopedMessageBar messages;
  Router router{RouterConfig{}};
  // Declared last and so destroyed first, together with any children left in it, while the router
  // and the message recorder still exist.
  QWidget host;
};

}  // namespace hc::test
