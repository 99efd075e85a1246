/*
 * Registers two factories under screen names; a factory builds its screen around a shared notifier
 * and turns the screen's signals into router moves. The screens themselves hold no navigation
 * code.
 */
#include "shell/auth/ui/sign_in_screens.h"

#include "shell/auth/auth_notifier.h"
#include "shell/auth/signup_notifier.h"
#include "shell/auth/ui/login_screen.h"
#include "shell/auth/ui/signup_screen.h"
#include "shell/navigation/ui/screen_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerSignInScreens(ScreenRegistry& registry) {
  registry.add(u"LoginScreen"_s, [](const ScreenContext& context) -> QWidget* {
    auto* screen = new LoginScreen(authNotifier());
    // The lambdas keep the router's address because `context` is just the factory's parameter and
    // may be gone when a signal fires. The screen is the connection's context object, so the link
    // ends with it.
    Router* router = &context.router;
    QObject::connect(screen, &LoginScreen::signUpRequested, screen,
                     [router] { router->push(u"/signup"_s); });
    return screen;
  });
  registry.add(u"SignupScreen"_s, [](const ScreenContext& context) -> QWidget* {
    auto* screen = new SignupScreen(signupNotifier());
    Router* router = &context.router;
    QObject::connect(screen, &SignupScreen::backRequested, screen, [router] { router->pop(); });
    QObject::connect(screen, &SignupScreen::signInRequested, screen,
                     [router] { router->go(u"/login"_s); });
    QObject::connect(screen, &SignupScreen::registered, screen, [router] { router->go(u"/"_s); });
    return screen;
  });
}

}  // namespace hc
