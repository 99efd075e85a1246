/*
 * Decides by path prefixes and a fixed role table where navigation lands. A redirect settles after
 * one step: "/login" is public for a signed-out user, and "/" is no sign-in page for a signed-in
 * one, so neither target is redirected again.
 */
#include "shell/navigation/auth_redirect.h"

#include <QStringList>

#include <array>

namespace hc {

QString normalizeRole(const QString& role) {
  return role.trimmed().toUpper();
}

bool isSignInPage(const QString& path) {
  for (const auto prefix : {u"/login", u"/signup", u"/register"}) {
    if (path.startsWith(QStringView(prefix))) return true;
  }
  return false;
}

bool isPublicPath(const QString& path) {
  // "/reception/tv" is matched whole, so a longer path such as "/reception/tv/2" needs a sign-in.
  return path.startsWith(u"/public") || isSignInPage(path) || path == u"/reception/tv";
}

std::optional<QString> authRedirect(const AuthRedirectInput& auth, const QString& path) {
  if (path == u"/splash") return std::nullopt;
  if (auth.signedIn && isSignInPage(path)) return QStringLiteral("/");
  if (!auth.signedIn && !isPublicPath(path)) return QStringLiteral("/login");
  return std::nullopt;
}

QString homePathForRole(const QString& role) {
  struct StartPath {
    QStringList roles;
    const char* path;
  };
  // First match wins.
  static const std::array<StartPath, 10> table{{
      {{"LABORATORY", "LAB_TECH"}, "/lis/accession"},
      {{"PHARMACY", "RADIOLOGY", "SUPPLIER"}, "/hospital/labs"},
      {{"SURGEON", "DOCTOR"}, "/doctor/dashboard"},
      {{"HOSPITAL_ADMIN"}, "/hospital/master-dashboard"},
      {{"RECEPTIONIST"}, "/reception/queue"},
      {{"CASHIER", "ACCOUNTANT"}, "/reception/pos"},
      {{"NURSE", "IPD_MANAGER"}, "/hospital/interactive-map"},
      {{"PATIENT"}, "/patient/dashboard"},
      {{"DISTRIBUTOR", "SUPERVISOR_DISTRIBUTOR"}, "/distributor/dashboard"},
      {{"GOV_MOH", "GOV_SBDMA", "GOV_QUALITY ASSURANCE"}, "/gov/dashboard"},
  }};
  const QString key = normalizeRole(role);
  // The lookup compares whole keys: " nurse " normalises to "NURSE" and gives
  // "/hospital/interactive-map". The space inside "GOV_QUALITY ASSURANCE" survives normalizeRole,
  // which trims only the ends.
  for (const auto& entry : table) {
    if (entry.roles.contains(key)) return QString::fromLatin1(entry.path);
  }
  return QStringLiteral("/home");
}

}  // namespace hc
