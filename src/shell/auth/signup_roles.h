#pragma once
// The roles the sign-up form offers, per edition, and what each role asks.

#include "core/bilingual.h"
#include "core/edition_profile.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace hc {

// One role card of the sign-up form, in display order (signupRoleCards()).
struct SignupRoleCard {
  QString role;  // "LABORATORY"
  int group;     // 1 operations, 2 partners, 3 patients and students
  QString icon;  // material icon name
  Bilingual label;
};

// The nine cards in their fixed display order.
const std::vector<SignupRoleCard>& signupRoleCards();

// The roles offered in `flavor` (which cards appear; not their order).
QStringList signupRolesForEdition(AppFlavor flavor);
// The role selected when the form opens.
QString defaultSignupRole(AppFlavor flavor);

// Roles that run a facility: the form asks for its name.
bool needsWorkspaceDetails(const QString& role);
// The facility-name label of a workspace role (empty for other roles).
Bilingual organisationNameLabel(const QString& role);

// A role group's header; group 1 depends on the hospital editions.
Bilingual signupGroupHeader(int group, bool hospitalEdition);

struct MedicalSpecialty {
  QString key;    // "general_surgery"
  QString label;  // "General Surgery / جراحة عامة", shown as it stands
};
// The 37 specialties in their fixed order.
const std::vector<MedicalSpecialty>& medicalSpecialties();

inline constexpr char16_t kDefaultSpecialty[] = u"general_surgery";

}  // namespace hc
