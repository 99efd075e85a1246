#pragma once
// Adds the login and sign-up screens to the screen registry ("LoginScreen"
// for "/login", "SignupScreen" for "/signup"). Called once by the
// composition root before the first router is built.

namespace hc {

class ScreenRegistry;

void registerSignInScreens(ScreenRegistry& registry);

}  // namespace hc
