#pragma once
// The partner role's label under the portal's title.

#include <QString>

namespace hc {

// In English the role code in its own case with every "_" made a blank
// ("LAB_TECH" -> "LAB TECH", "lab_tech" -> "lab tech"); in Arabic the
// partner role's name, looked up by the code in upper case, or the code
// unchanged for a role that is no partner role ("DISTRIBUTOR").
QString partnerRoleLabel(const QString& roleCode, bool arabic);

}  // namespace hc
