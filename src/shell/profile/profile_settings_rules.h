#pragma once
// The rules of the profile and facility settings form: who sees which block,
// the specialty list and brand colours it offers, colour texts and avatar
// addresses.

#include "shell/auth/signup_roles.h"
#include "shell/auth/user_profile.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace hc {

// The role groups of the form, from the user's role trimmed and upper-cased
// ("PATIENT" without a user or role).
struct ProfileRoleGroups {
  bool doctor = false;           // SURGEON, DOCTOR
  bool facilityManager = false;  // HOSPITAL_ADMIN, or a doctor
  bool partner = false;          // PHARMACY, LABORATORY, RADIOLOGY, SUPPLIER, AGGREGATOR

  bool hasWorkspace() const { return doctor || facilityManager || partner; }
};
ProfileRoleGroups profileRoleGroups(const std::optional<UserProfile>& user);

// The role text of the header chip: the role ("PATIENT" when none) with every
// "_" replaced by a space.
QString profileRoleChip(const std::optional<UserProfile>& user);

// The form's specialties: the sign-up table's 37 keys in the same order, with
// the form's own labels for pediatrics and orthopedics.
const std::vector<MedicalSpecialty>& profileSpecialties();
bool isProfileSpecialty(const QString& key);
inline constexpr char16_t kProfileDefaultSpecialty[] = u"orthopedics";

// The twelve swatches, in order.
const QStringList& brandColourPalette();
inline constexpr char16_t kDefaultBrandColour[] = u"#0A5C8E";

// A colour from a hex text: "#RRGGBB" or "RRGGBB" as an opaque colour,
// "#AARRGGBB" / "AARRGGBB" with its alpha. Any other text gives #0088FE.
QColor parseHexColour(const QString& text);

// The avatar address of a user: none without a picture text; an "http://" or
// "https://" text as it is; anything else behind the public web address
// (scheme and host, no trailing "/") of the settings, or of `publicWebUrl`.
std::optional<QString> resolveAvatarUrl(const std::optional<UserProfile>& user);
std::optional<QString> resolveAvatarUrl(const std::optional<UserProfile>& user,
                                        const QString& publicWebUrl);

// The first name and the rest of a full name split on runs of white space.
struct NameParts {
  QString first;
  QString last;
};
NameParts splitFullName(const QString& fullName);

}  // namespace hc
