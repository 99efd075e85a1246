#pragma once
// The redirects that keep signed-out users on public pages, move signed-in
// users off the sign-in pages, and choose the start path of each role.

#include <QString>

#include <functional>
#include <optional>

namespace hc {

// What the redirects read of the authentication state. The auth state maps
// onto it as {isAuthenticated, the signed-in user's role or "" without a user};
// its loading flag and error text play no part in navigation.
struct AuthRedirectInput {
  bool signedIn = false;
  QString role;

  bool operator==(const AuthRedirectInput&) const = default;
};

// The current authentication state, read at the moment a redirect runs.
using AuthRedirectSource = std::function<AuthRedirectInput()>;

// The role key: trimmed of surrounding white space and upper-cased.
QString normalizeRole(const QString& role);

// "/login", "/signup", "/register", and every path that starts with one of them.
bool isSignInPage(const QString& path);
// Every path starting with "/public", the sign-in pages, and "/reception/tv" exactly.
bool isPublicPath(const QString& path);

// The top-level redirect for a normalised path: "/splash" is never redirected;
// a signed-in user on a sign-in page goes to "/"; a signed-out user off the
// public paths goes to "/login"; otherwise nullopt.
std::optional<QString> authRedirect(const AuthRedirectInput& auth, const QString& path);

// The start path of a role (compared after normalizeRole); "/home" for any
// role without one of its own, and for the empty role.
QString homePathForRole(const QString& role);

}  // namespace hc
