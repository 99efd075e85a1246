#pragma once
// The signed-in user as the whole client knows it.
//
// Read from the server's user objects (the "user_profile" of a sign-in reply,
// the "data" of "profile/") and from the maps this client stores ("current_user"
// in "user_profiles", the "profile" of an offline credential). The role is kept
// exactly as received; readers compare it through normalizeRole().

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace hc {

struct UserProfile {
  qint64 id = 0;
  QString username;
  QString email;
  QString role = QStringLiteral("PATIENT");
  QString fullName;
  QString bio;
  double consultationFee = 0;
  qint64 experienceYears = 0;
  bool isProfileIncomplete = false;
  QStringList missingFields;
  std::optional<QString> phoneCode;
  std::optional<QString> phoneNumber;
  std::optional<QString> clinicId;      // the tenant, sent as "X-Tenant-ID"
  std::optional<QString> facilityType;  // "hospital" or "clinic"
  std::optional<QString> partnerOrganizationId;
  std::optional<QString> profilePicture;
  std::optional<QString> doctorStamp;

  // A copy with these fields replaced; an absent phone code or picture keeps
  // the old one. isProfileIncomplete is kept as it is (not recomputed).
  UserProfile copyWith(QString fullName, QString email, QString bio, QString phoneNumber,
                       std::optional<QString> phoneCode = std::nullopt,
                       std::optional<QString> profilePicture = std::nullopt) const;

  bool operator==(const UserProfile&) const = default;
};

// Reads a user object. Missing keys take their defaults; "id",
// "experience_years" and the fee are read from their text form (a text that
// does not parse gives 0). The text fields must be texts or null and
// "missing_fields" a list or null: another type throws FormatError naming the
// key. isProfileIncomplete is true when the trimmed bio is empty, when the fee
// is not above 0 (NaN counts as above), or when "is_profile_incomplete" is true.
UserProfile userProfileFromJson(const Json& map);

// A user object that is to replace the stored user (a sign-in reply's
// "user_profile", the "data" of "profile/"): it must be a map with a readable
// "id" and a non-empty "role" text, else FormatError is thrown before anything
// is written. So a malformed reply never turns the signed-in user into a
// default patient. Read as userProfileFromJson.
UserProfile userProfileFromServer(const Json& data);

// The stored and sent form: "id", "username", "email", "role", "full_name",
// "bio", "doctor_bio", "consultation_fee", "doctor_fee", "experience_years",
// "is_profile_incomplete", "missing_fields", "phone_code", "phone_number",
// "clinic_id", "clinic_facility_type", "partner_organization_id",
// "profile_picture", "doctor_stamp", in that order; absent fields are null.
Json userProfileToJson(const UserProfile& user);

}  // namespace hc
