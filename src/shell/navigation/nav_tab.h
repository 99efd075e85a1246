#pragma once
// The tabs of the app shell and the rules that shape the shell for a role and
// a location.

#include <QString>

#include <vector>

namespace hc {

// One navigation tab of the shell's top or bottom bar.
struct NavTab {
  QString path;
  // Arabic or English, by the language the list was built for.
  QString label;
  // Material ligature names: the outlined icon (not selected) and the filled
  // one (selected).
  QString icon;
  QString selectedIcon;

  bool operator==(const NavTab&) const = default;
};

// Full-screen pages shown without the shell's bars, drawer and hub: locations
// starting with "/reception/tv", "/telemedicine", "/login", "/signup",
// "/register", "/radiology/viewer" or "/lab/viewer".
bool isBareRoute(const QString& location);

// The 14 roles (compared after normalizeRole) that get the quick-action hub.
bool showsQuickActionHub(const QString& role);

// The tabs of the role's group, labelled in Arabic or English; the single
// "/home" tab for every role without a group of its own (and the empty role).
std::vector<NavTab> bottomNavTabsForRole(const QString& role, bool arabic);

// The index of the first tab whose path is a prefix of `location`; 0 when none is.
int selectedTabIndex(const std::vector<NavTab>& tabs, const QString& location);

}  // namespace hc
