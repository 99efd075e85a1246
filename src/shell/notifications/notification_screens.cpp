/*
 * Registers the factory for "NotificationCentreScreen", which makes a new page on each call and
 * gives it the context's router.
 */
#include "shell/notifications/notification_screens.h"

#include "shell/navigation/ui/screen_registry.h"
#include "shell/notifications/ui/notification_centre_screen.h"

namespace hc {

void registerNotificationScreens(ScreenRegistry& registry) {
  registry.add(QStringLiteral("NotificationCentreScreen"), [](const ScreenContext& context) {
    return new NotificationCentreScreen(context.router);
  });
}

}  // namespace hc
