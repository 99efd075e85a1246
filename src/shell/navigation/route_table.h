#pragma once
// The application's route table and the configuration of its router.
//
// The shell owns the paths; each route names its screen ("AccessionScreen")
// and computes the screen's arguments. The screens themselves come from the
// ScreenRegistry (ui/screen_registry.h), which the feature areas fill at
// start-up.

#include "shell/navigation/auth_redirect.h"
#include "shell/navigation/router.h"

#include <optional>
#include <vector>

namespace hc {

// Routes shown alone (top-level) and inside the app shell.
inline constexpr int kTopLevelRouteCount = 6;
inline constexpr int kShellRouteCount = 105;

// The six top-level routes ("/splash", "/", "/login", "/signup",
// "/reception/tv", "/telemedicine/:appointmentId"), then the shell routes.
// The route "/" has no screen: it redirects to homePathForRole of the role
// that `currentAuth` gives when the redirect runs.
std::vector<Route> appRoutes(AuthRedirectSource currentAuth);

// "/splash", or the start route the platform handed in when it is not "/".
QString initialLocationFor(const std::optional<QString>& platformStartRoute);

struct AppRouterInputs {
  // The authentication state the router is built with; authRedirect reads it.
  AuthRedirectInput auth;
  // The state at the moment the "/" redirect runs; `auth` when empty.
  AuthRedirectSource currentAuth;
  std::optional<QString> platformStartRoute;
};

// The router configuration of the application: the route table, authRedirect
// as the top-level redirect, the redirect limit 5 and the initial location.
// The caller adds the RouterRefreshNotifier (Router::setRefreshNotifier).
RouterConfig appRouterConfig(const AppRouterInputs& inputs);

}  // namespace hc
