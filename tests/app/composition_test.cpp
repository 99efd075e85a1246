// What the composition root wires: the push service's slot in the locator and
// the screens it registers.

#include "app/composition_root.h"
#include "app/service_registration.h"
#include "core/notifications/push_messaging_service.h"
#include "core/service_locator.h"
#include "shell/navigation/ui/screen_registry.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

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
}

}  // namespace
}  // namespace hc
