#include "shell/profile/ui/profile_screens.h"

#include "shell/auth/auth_notifier.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/profile/ui/profile_settings_screen.h"

namespace hc {

void registerProfileScreens(ScreenRegistry& registry) {
  // Each visit gets its own notifier, which loads the profile at once.
  registry.add(QStringLiteral("ProfileSettingsScreen"), [](const ScreenContext&) -> QWidget* {
    return new ProfileSettingsScreen(authNotifier(), createProfileSettingsNotifier());
  });
}

}  // namespace hc
