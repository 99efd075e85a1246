#pragma once
// The consultation's sheets (order sets, macros builder) over a window,
// against the loopback server: the workspace fixture's client and boxes, the
// application's workspace notifiers made from them, the client in the
// service locator (for the registered factories), and recorded messages and
// haptics.

#include "clinical_workspace_fixture.h"
#include "features/clinical/state/clinical_workspace_provider.h"

#include "core/i18n/locale_notifier.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/recording_haptics.h"
#include "support/recording_message_bar.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace hc::test {

class ClinicalSheetTest : public ClinicalWorkspaceFixture {
 protected:
  void SetUp() override {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    loadAppFonts();
    loadMaterialIconFont();
    BottomSheet::setAnimationDuration(0);
    hc::testing::installClinicalWorkspaceProvider(
        makeClinicalWorkspaceProvider([this] { return dependencies(); }));
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    window.resize(820, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void TearDown() override {
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    featureDialogRegistry().clear();
    hc::testing::installClinicalWorkspaceProvider(nullptr);
    serviceLocator().clear();
    ClinicalWorkspaceFixture::TearDown();
    BottomSheet::setAnimationDuration(250);
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  // The open sheet content of type T in the window, or nullptr.
  template <typename T>
  T* shown() {
    for (T* content : window.findChildren<T*>()) {
      if (BottomSheet* sheet = BottomSheet::of(content); sheet && sheet->isOpen()) return content;
    }
    return nullptr;
  }

  // A workspace reply for visit `id` with `macros`.
  void serveWorkspace(qint64 id, const ServerJson& macros) {
    server.on("GET", workspaceUrl(id),
              Reply::success({{"record", {{"id", id}, {"appointment_id", id}}},
                              {"patient", {{"id", "p-1"}, {"full_name", "Mona Hassan"}}},
                              {"macros", macros}}));
  }

  int workspaceLoads(qint64 id) const {
    return static_cast<int>(server.received("GET", workspaceUrl(id)).size());
  }

  QWidget window;
  ScopedMessageBar messages;
  ScopedHaptics haptics;
};

}  // namespace hc::test
