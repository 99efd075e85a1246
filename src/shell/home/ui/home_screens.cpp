/*
 * Registers a factory that builds a new role home on each call and asks for the auth notifier only
 * then.
 */
#include "shell/home/ui/home_screens.h"

#include "shell/auth/auth_notifier.h"
#include "shell/home/ui/role_home_screen.h"
#include "shell/navigation/ui/screen_registry.h"

namespace hc {

void registerHomeScreens(ScreenRegistry& registry) {
  registry.add(QStringLiteral("RoleHomeScreen"), [](const ScreenContext& context) -> QWidget* {
    return new RoleHomeScreen(context.router, authNotifier());
  });
}

}  // namespace hc
