#include "app/composition_root.h"

#include "app/feature_areas.h"
#include "app/service_registration.h"
#include "core/edition_profile.h"
#include "core/error_hooks.h"
#include "core/first_frame_hold.h"
#include "core/i18n/locale_notifier.h"
#include "core/offline/facility_hydration_service.h"
#include "core/platform/keychain_secure_storage.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/session_restore.h"
#include "core/storage/encrypted_storage.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/app_window.h"
#include "shell/auth/auth_notifier.h"
#include "shell/auth/auth_redirect_feed.h"
#include "shell/auth/auth_shell_session.h"
#include "shell/auth/sign_in_outbox_flush.h"
#include "shell/auth/ui/password_prompt_dialog.h"
#include "shell/auth/ui/sign_in_screens.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/home/ui/home_screens.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router_provider.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/navigation/ui/root_app.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/navigation/ui/splash_boot_screen.h"
#include "shell/notifications/notification_screens.h"
#include "shell/print/print_setup.h"
#include "shell/profile/ui/profile_screens.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/wheel_guard.h"

#include "core/platform/crash_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace hc {

namespace {

// Built after the services are registered: the auth notifier takes its
// repository from the locator. The router is rebuilt when the signed-in user
// or their role changes, not while a sign-in runs or fails.
struct InterfaceParts : QObject {
  explicit InterfaceParts(std::optional<QString> startRoute)
      : provider{RouterProvider::Options{[this] { return auth.current(); }, std::move(startRoute)},
                 &auth, &AuthRedirectFeed::changed} {}

  ScreenRegistry registry;
  AuthShellSession session{authNotifier()};
  AuthRedirectFeed auth{authNotifier()};
  RouterProvider provider;
};

}  // namespace

void applyEditionNames() {
  selectEditionProfile();
  const auto& profile = EditionProfile::current();
  QCoreApplication::setOrganizationName(profile.applicationId);
  QCoreApplication::setApplicationName(profile.nameEn);
}

void installCrashReporter() {
  setCrashReporter(std::make_shared<FileCrashReporter>(
      QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
          .filePath(QStringLiteral("crash-reports"))));
}

BootstrapSteps buildBootstrapSteps() {
  // The secret store and the session owner exist before any step runs: the
  // box keys and the saved session are both read from that store.
  auto secureStorage =
      std::make_shared<KeychainSecureStorage>(EditionProfile::current().applicationId);
  SessionManager::initialize(secureStorage);
  // The box keys, the store's folders and the core boxes of this process.
  EncryptedStorage::Options storageOptions;
  storageOptions.secureStorage = secureStorage;
  auto storage = std::make_shared<EncryptedStorage>(std::move(storageOptions));
  // Cache boxes belong to the facility of whoever is signed in.
  storage->setTenantSource([] { return SessionManager::instance().cachedTenantId(); });
  installEncryptedStorage(storage);

  BootstrapSteps steps;
  steps.readPackageInfo = &compiledPackageInfo;
  steps.openEncryptedStorage = [storage] { return storage->openEncryptedStorage(); };
  steps.mountCoreBoxes = [storage] { return storage->mountCoreBoxes(); };
  steps.applySystemChrome = [] {};  // orientation and status bar do not apply to a desktop window
  steps.restoreSecureSession = [] { return restoreSecureSession(SessionManager::instance()); };
  steps.registerServices = [] {
    registerServices(serviceLocator());
    // The desktop confirms the user with their password (no system prompt).
    installDesktopDeviceAuthentication(SessionManager::instance(), store::Zorel::instance());
  };
  steps.installErrorHooks = &installErrorHooks;
  return steps;
}

void registerScreens(ScreenRegistry& registry) {
  registerSignInScreens(registry);
  registerNotificationScreens(registry);
  registerHomeScreens(registry);
  registerProfileScreens(registry);
}

std::optional<QString> startRouteFromArguments(const QStringList& arguments) {
  if (arguments.size() < 2 || !arguments.at(1).startsWith(u'/')) return std::nullopt;
  return arguments.at(1);
}

void startUserInterface(AppWindow& window, std::optional<QString> startRoute) {
  // The theme of the edition and the system's light or dark setting; the
  // saved language (Arabic until it has been read) and its layout direction.
  installAppTheme();
  LocaleNotifier::instance();
  registerPrinting();
  // The wheel scrolls forms; it changes a field's value only once focused.
  installWheelGuard();

  // The screens behind the route table (the shell's, then each feature
  // area's with its dialogs, openers and home figures; every other path shows
  // the placeholder page), the authentication state and the router built
  // from it. They live as long as the root that shows them.
  const bool splashFirst = initialLocationFor(startRoute) == QStringLiteral("/splash");
  auto* parts = new InterfaceParts(std::move(startRoute));
  registerScreens(parts->registry);
  registerFeatureAreas(
      FeatureRegistries{parts->registry, featureDialogRegistry(), homeFigureRegistry()});
  registerSplashBootScreen(parts->registry, parts->provider);
  // Each sign-in resumes the outbox push that a refused session stopped.
  flushOutboxOnSignIn(parts->auth, [] { return flushRegisteredOutbox(serviceLocator()); });
  // The splash's pre-warm hydrates each facility (tenant) once on this machine.
  FacilityHydrationHooks hydration;
  hydration.isFacilityHydrated = []() -> QCoro::Task<bool> {
    co_return serviceLocator().get<FacilityHydrationService>()->isFacilityHydrated();
  };
  hydration.hydrateFacility = []() -> QCoro::Task<> {
    const auto service = serviceLocator().get<FacilityHydrationService>();
    co_await service->hydrateFacility();
  };
  hydration.hasSession = []() -> QCoro::Task<bool> {
    const std::optional<QString> token = co_await SessionManager::instance().readAccessToken();
    co_return token && !token->isEmpty();
  };
  setFacilityHydrationHooks(std::move(hydration));

  // The splash page releases the first frame when its steps end; a launch
  // that opens another route shows the window as soon as the root is in it.
  // The pages of shell routes are shown inside the app shell of each
  // navigator, over that navigator's router.
  auto* root = new RootApp(parts->provider, parts->registry, [parts](QWidget* navigator) {
    Router& router = static_cast<NavigatorHost*>(navigator)->router();
    return new AppShell(router, parts->session, navigator);
  });
  parts->setParent(root);
  window.setContent(root);
  if (!splashFirst) FirstFrameHold::instance().release();
}

}  // namespace hc
