#include "app/composition_root.h"

#include "app/service_registration.h"
#include "core/edition_profile.h"
#include "core/error_hooks.h"
#include "core/first_frame_hold.h"
#include "core/i18n/locale_notifier.h"
#include "core/platform/keychain_secure_storage.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/session_restore.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/app_window.h"
#include "shell/notifications/notification_screens.h"
#include "shell/print/print_setup.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hc {

BootstrapSteps buildBootstrapSteps() {
  // The secret store and the session owner exist before any step runs: the
  // box keys and the saved session are both read from that store.
  auto secureStorage =
      std::make_shared<KeychainSecureStorage>(EditionProfile::current().applicationId);
  SessionManager::initialize(secureStorage);

  BootstrapSteps steps;
  steps.readPackageInfo = &compiledPackageInfo;
  steps.applySystemChrome = [] {};  // orientation and status bar do not apply to a desktop window
  steps.restoreSecureSession = [] { return restoreSecureSession(SessionManager::instance()); };
  steps.registerServices = [] { registerServices(serviceLocator()); };
  steps.installErrorHooks = &installErrorHooks;
  return steps;
}

void registerScreens(ScreenRegistry& registry) {
  registerNotificationScreens(registry);
}

void startUserInterface(AppWindow& window) {
  // The theme of the edition and the system's light or dark setting; the
  // saved language (Arabic until it has been read) and its layout direction.
  installAppTheme();
  LocaleNotifier::instance();
  registerPrinting();

  // Until the router and its splash screen are wired, the window shows the
  // edition's names and the first frame is released here.
  auto* root = new QWidget();
  root->setObjectName(QStringLiteral("rootApp"));
  auto* layout = new QVBoxLayout(root);
  auto* title = new QLabel(editionTitleLine(), root);
  title->setObjectName(QStringLiteral("editionTitleLine"));
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  window.setContent(root);
  FirstFrameHold::instance().release();
}

}  // namespace hc
