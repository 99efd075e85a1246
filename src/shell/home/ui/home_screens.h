#pragma once
// Adds the role home to the screen registry ("RoleHomeScreen" for "/home").
// Called once by the composition root before the first router is built.

namespace hc {

class ScreenRegistry;

void registerHomeScreens(ScreenRegistry& registry);

}  // namespace hc
