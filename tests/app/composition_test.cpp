// What the composition root wires: the push service's slot in the locator and
// the screens it registers.

#include "app/composition_root.h"
#include "app/feature_areas.h"
#include "app/service_registration.h"
#include "core/network/api_client.h"
#include "core/notifications/push_messaging_service.h"
#include "core/service_locator.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

TEST(Composition, SharedServerClientIsRegistered) {
  // The notification list, print pages and push registration all go through it.
  ServiceLocator locator;
  registerServices(locator);
  EXPECT_TRUE(locator.isRegistered<ApiClient>());
}

TEST(Composition, PushServiceIsRegisteredButCannotBeBuiltOnTheDesktop) {
  ServiceLocator locator;
  registerServices(locator);
  EXPECT_TRUE(locator.isRegistered<PushMessagingService>());
  EXPECT_THROW(locator.get<PushMessagingService>(), PushUnavailableError);
  EXPECT_THROW(locator.get<PushMessagingService>(), PushUnavailableError) << "fails every time";
}

TEST(Composition, NotificationCentreIsRegisteredUnderItsRouteScreenName) {
  ScreenRegistry registry;
  registerScreens(registry);
  EXPECT_TRUE(registry.contains(QStringLiteral("NotificationCentreScreen")));

  // The route the bell pushes names that screen.
  int matched = 0;
  for (const Route& route : appRoutes({})) {
    if (!route.pattern.match(QStringLiteral("/notifications"))) continue;
    ++matched;
    EXPECT_EQ(route.screen, QStringLiteral("NotificationCentreScreen"));
    EXPECT_TRUE(route.inShell);
  }
  EXPECT_EQ(matched, 1);
}

TEST(Composition, HomeAndProfileSettingsAreRegisteredUnderTheirRouteScreenNames) {
  ScreenRegistry registry;
  registerScreens(registry);
  for (const Route& route : appRoutes({})) {
    if (route.pattern.match(QStringLiteral("/home")) ||
        route.pattern.match(QStringLiteral("/profile/edit"))) {
      EXPECT_TRUE(registry.contains(route.screen)) << route.screen.toStdString();
    }
  }
  EXPECT_TRUE(registry.contains(QStringLiteral("RoleHomeScreen")));
  EXPECT_TRUE(registry.contains(QStringLiteral("ProfileSettingsScreen")));
}

// Every area registers beside the shell: no two claim one screen, dialog,
// opener or figure source (a second claim throws).
TEST(Composition, FeatureAreasRegisterBesideTheShell) {
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerScreens(screens);
  EXPECT_NO_THROW(registerFeatureAreas(FeatureRegistries{screens, dialogs, figures}));
}

}  // namespace
}  // namespace hc
