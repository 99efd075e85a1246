#pragma once
// The notification centre's place in the navigation.

namespace hc {

class ScreenRegistry;

// Adds "NotificationCentreScreen" (route "/notifications") to `registry`.
void registerNotificationScreens(ScreenRegistry& registry);

}  // namespace hc
