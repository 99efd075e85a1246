/*
 * Turns a user and some raw texts into what the profile form shows: role groups, a role label,
 * specialty rows, swatches, a colour, an avatar address and name parts. The functions keep no
 * state between calls; the two tables are built on first use and then handed out by reference.
 * Missing or unusable input ends in a default or an empty result, so a caller can pass what it
 * has.
 */
#include "shell/profile/profile_settings_rules.h"

#include "core/app_settings.h"
#include "shell/navigation/auth_redirect.h"

#include <QRegularExpression>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// An absent user and a role that normalises to empty both become PATIENT, which belongs to none of
// the groups below.
QString roleOf(const std::optional<UserProfile>& user) {
  const QString role = user ? normalizeRole(user->role) : QString();
  return role.isEmpty() ? u"PATIENT"_s : role;
}

}  // namespace

ProfileRoleGroups profileRoleGroups(const std::optional<UserProfile>& user) {
  const QString role = roleOf(user);
  ProfileRoleGroups groups;
  groups.doctor = role == u"SURGEON" || role == u"DOCTOR";
  // Builds on the doctor flag, so a SURGEON is a facility manager too, while a HOSPITAL_ADMIN is
  // not a doctor.
  groups.facilityManager = groups.doctor || role == u"HOSPITAL_ADMIN";
  groups.partner = role == u"PHARMACY" || role == u"LABORATORY" || role == u"RADIOLOGY" ||
                   role == u"SUPPLIER" || role == u"AGGREGATOR";
  return groups;
}

// Starts from the role as stored, not the normalised one, so its letter case stays:
// "HOSPITAL_ADMIN" gives "HOSPITAL ADMIN".
QString profileRoleChip(const std::optional<UserProfile>& user) {
  QString role = user ? user->role : QString();
  if (role.isEmpty()) role = u"PATIENT"_s;
  return role.replace(u'_', u' ');
}

const std::vector<MedicalSpecialty>& profileSpecialties() {
  static const std::vector<MedicalSpecialty> table = [] {
    // Works on a copy, so the new labels stay out of the sign-up table; keys and order are
    // unchanged.
    std::vector<MedicalSpecialty> rows = medicalSpecialties();
    for (MedicalSpecialty& row : rows) {
      if (row.key == u"pediatrics") row.label = u"Pediatrics & Neonatology / طب الأطفال"_s;
      if (row.key == u"orthopedics") {
        row.label = u"Orthopedics & Traumatology / العظام والإصابات"_s;
      }
    }
    return rows;
  }();
  return table;
}

bool isProfileSpecialty(const QString& key) {
  for (const MedicalSpecialty& row : profileSpecialties()) {
    if (row.key == key) return true;
  }
  return false;
}

const QStringList& brandColourPalette() {
  static const QStringList palette{u"#0A5C8E"_s, u"#10B981"_s, u"#3B82F6"_s, u"#6366F1"_s,
                                   u"#8B5CF6"_s, u"#F59E0B"_s, u"#EF4444"_s, u"#14B8A6"_s,
                                   u"#0F172A"_s, u"#D97706"_s, u"#E11D48"_s, u"#4F46E5"_s};
  return palette;
}

QColor parseHexColour(const QString& text) {
  QString digits = text;
  // Six or seven characters mean no alpha was given, so an opaque one goes in front, even before
  // the "#": "#0A5C8E" becomes "ff#0A5C8E", then "ff0A5C8E" once the "#" is removed.
  if (digits.size() == 6 || digits.size() == 7) digits.prepend(u"ff"_s);
  digits.remove(digits.indexOf(u'#'), digits.contains(u'#') ? 1 : 0);
  static const QRegularExpression hexDigits(u"^[0-9A-Fa-f]{1,8}$"_s);
  if (!hexDigits.match(digits).hasMatch()) return QColor(0x00, 0x88, 0xFE);
  bool ok = false;
  const uint argb = digits.toUInt(&ok, 16);
  if (!ok) return QColor(0x00, 0x88, 0xFE);
  return QColor::fromRgba(argb);
}

std::optional<QString> resolveAvatarUrl(const std::optional<UserProfile>& user,
                                        const QString& publicWebUrl) {
  if (!user || !user->profilePicture || user->profilePicture->isEmpty()) return std::nullopt;
  const QString& picture = *user->profilePicture;
  if (picture.startsWith(u"http://") || picture.startsWith(u"https://")) return picture;
  QString base = publicWebUrl.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  return base + picture;
}

std::optional<QString> resolveAvatarUrl(const std::optional<UserProfile>& user) {
  return resolveAvatarUrl(user, appSettings().publicWebUrl);
}

NameParts splitFullName(const QString& fullName) {
  static const QRegularExpression blanks(u"\\s+"_s);
  const QStringList words = fullName.trimmed().split(blanks, Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  // "Mona  Ali Hassan" gives "Mona" and "Ali Hassan"; a single word leaves the last name empty.
  return {words.first(), words.mid(1).join(u' ')};
}

}  // namespace hc
