#pragma once
// Adds the profile settings page to the screen registry
// ("ProfileSettingsScreen" for "/profile/edit"). Called once by the
// composition root before the first router is built.

namespace hc {

class ScreenRegistry;

void registerProfileScreens(ScreenRegistry& registry);

}  // namespace hc
