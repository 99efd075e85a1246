#pragma once
// The work areas the universal drawer lists for a role.

#include "core/bilingual.h"
#include "shell/navigation/shell_session.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct DrawerItem {
  QString route;
  Bilingual label;
  // Material ligature name.
  QString icon;
  QColor accent;

  bool operator==(const DrawerItem&) const = default;
};

struct DrawerSection {
  Bilingual header;
  std::vector<DrawerItem> items;
};

// True when a user is present and isHospitalOperator holds for them, or else
// when this is a hospital edition.
bool drawerHospitalContext(const std::optional<ShellUser>& user);

// The sections of the role (normalised): at most one role's group, which for
// the hospital administrator has two headers; empty for SUPERUSER, unknown
// roles and the empty role. A doctor gets "Clinical Suite" in a hospital
// context and "Clinical Workspace" otherwise.
std::vector<DrawerSection> drawerSectionsFor(const QString& role, bool hospitalContext);

// Home, Profile and Support, which every user gets below the role's sections.
std::vector<DrawerItem> drawerCommonItems();

}  // namespace hc
