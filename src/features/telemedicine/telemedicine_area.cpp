/*
 * Registers the call screen by name, turning a missing appointment id into an empty string; it
 * adds no repositories.
 */
#include "features/telemedicine/telemedicine_area.h"

#include "features/telemedicine/ui/telemedicine_call_screen.h"
#include "shell/auth/auth_notifier.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerTelemedicineRepositories(ServiceLocator& /*locator*/) {}

void registerTelemedicine(const FeatureRegistries& registries) {
  registries.screens.add(u"TelemedicineCallScreen"_s, [](const ScreenContext& context) {
    const QString id = context.arguments().contains(u"appointmentId"_s)
                           ? context.arguments().text(u"appointmentId"_s)
                           : QString();
    return new TelemedicineCallScreen(id, &context.router, []() -> std::optional<QString> {
      // Runs when the screen asks, not when the page is built, so the answer is the role of
      // whoever is signed in then, or nullopt for nobody.
      const auto& user = authNotifier().state().user;
      if (!user) return std::nullopt;
      return user->role;
    });
  });
}

}  // namespace hc
