#pragma once
// What the role home derives from the signed-in user: the role key, the
// role's group, its title, the greeting of the hour and the width class.

#include "core/bilingual.h"
#include "shell/auth/user_profile.h"

#include <QString>

#include <optional>

namespace hc {

// The role key of the home: the user's role trimmed and upper-cased (the
// same rule as the shell's), "GUEST" when nobody is signed in.
QString homeRoleKey(const std::optional<UserProfile>& user);

// The group that chooses the home's figures and reloads.
enum class HomeRoleGroup {
  doctor,     // SURGEON, DOCTOR
  frontDesk,  // RECEPTIONIST, CASHIER
  inpatient,  // HOSPITAL_ADMIN, NURSE, IPD_MANAGER
  general,    // every other role key, GUEST included
};
HomeRoleGroup homeRoleGroup(const QString& roleKey);

// The role title: in English the key with every "_" replaced by a space; in
// Arabic by the role's table entry ("مستخدم المنظومة" for any other role).
QString homeRoleTitle(const QString& roleKey, QStringView languageCode);

// "Good Morning" (0-11), "Good Afternoon" (12-16), "Good Evening" (17-23).
const Bilingual& homeGreeting(int hour);

// The name after the greeting: the full name, or "Medical User".
QString homeDisplayName(const std::optional<UserProfile>& user);

// The window width classes of the home: wide above 1100, medium above 700.
enum class HomeWidthClass { narrow, medium, wide };
HomeWidthClass homeWidthClass(int logicalWidth);

}  // namespace hc
