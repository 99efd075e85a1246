/*
 * Turns user objects in JSON into UserProfile values and back. Reading goes through small helpers
 * that treat a null member as absent but differ in strictness: a text member of another type
 * throws FormatError, while a number is parsed from its text form and falls back to 0. The entry
 * for server data first demands an id and a role, then hands the same map to the general reader.
 * Nothing is shared between calls.
 */
#include "shell/auth/user_profile.h"

#include "core/errors.h"

#include <cmath>

namespace hc {

namespace {

// The result points into the map, so it is valid only while the map lives unchanged.
const Json* present(const Json& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

// A member that must be a text when it is there.
std::optional<QString> strictText(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string())
    throw FormatError("user profile: \"" + std::string(key) + "\" is not a text");
  return fromStd(v->get_ref<const std::string&>());
}

// The value's text form parsed as a whole number: 42 and "42" give 42; 7.5,
// "7.5" and "4a" give nothing.
std::optional<qint64> textAsInteger(const Json* v) {
  if (!v) return std::nullopt;
  bool ok = false;
  const qint64 n = textFormQ(*v).trimmed().toLongLong(&ok, 10);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> textAsNumber(const Json* v) {
  if (!v) return std::nullopt;
  bool ok = false;
  const double d = textFormQ(*v).trimmed().toDouble(&ok);
  return ok ? std::optional<double>(d) : std::nullopt;
}

// Writes an explicit null for an absent text; present() reads that null back as absent, so the
// round trip keeps the difference from an empty text.
Json optionalJson(const std::optional<QString>& text) {
  return text ? Json(toStd(*text)) : Json(nullptr);
}

}  // namespace

UserProfile UserProfile::copyWith(QString newFullName, QString newEmail, QString newBio,
                                  QString newPhoneNumber, std::optional<QString> newPhoneCode,
                                  std::optional<QString> newProfilePicture) const {
  UserProfile copy = *this;
  copy.fullName = std::move(newFullName);
  copy.email = std::move(newEmail);
  copy.bio = std::move(newBio);
  copy.phoneNumber = std::move(newPhoneNumber);
  // Only an absent argument keeps the old value; a set but empty text replaces it.
  if (newPhoneCode) copy.phoneCode = std::move(newPhoneCode);
  if (newProfilePicture) copy.profilePicture = std::move(newProfilePicture);
  return copy;
}

UserProfile userProfileFromJson(const Json& map) {
  if (!map.is_object()) throw FormatError("user profile: not a map");
  UserProfile u;
  u.id = textAsInteger(present(map, "id")).value_or(0);
  u.username = strictText(map, "username").value_or(QString());
  u.email = strictText(map, "email").value_or(QString());
  u.role = strictText(map, "role").value_or(QStringLiteral("PATIENT"));
  u.fullName = strictText(map, "full_name").value_or(QString());

  // The second key is tried only when the first is absent or null; an empty "bio" text still wins
  // over a filled "doctor_bio".
  const Json* bio = present(map, "bio");
  if (!bio) bio = present(map, "doctor_bio");
  u.bio = bio ? textFormQ(*bio) : QString();

  // The choice is made before parsing: a "consultation_fee" of "abc" gives 0 even when
  // "doctor_fee" is readable.
  const Json* fee = present(map, "consultation_fee");
  if (!fee) fee = present(map, "doctor_fee");
  u.consultationFee = textAsNumber(fee).value_or(0.0);
  u.experienceYears = textAsInteger(present(map, "experience_years")).value_or(0);

  if (const Json* missing = present(map, "missing_fields")) {
    if (!missing->is_array()) throw FormatError("user profile: \"missing_fields\" is not a list");
    for (const Json& field : *missing) u.missingFields << textFormQ(field);
  }
  u.phoneCode = strictText(map, "phone_code");
  u.phoneNumber = strictText(map, "phone_number");
  u.clinicId = strictText(map, "clinic_id");
  // Both keys are checked, so a mistyped one fails even when the other is set.
  std::optional<QString> clinicFacility = strictText(map, "clinic_facility_type");
  std::optional<QString> facility = strictText(map, "facility_type");
  // Tests presence, not content, so an empty "clinic_facility_type" still hides "facility_type".
  u.facilityType = clinicFacility ? clinicFacility : facility;
  u.partnerOrganizationId = strictText(map, "partner_organization_id");
  u.profilePicture = strictText(map, "profile_picture");
  u.doctorStamp = strictText(map, "doctor_stamp");

  // NaN is not "not above 0": only a real fee of 0 or less counts as missing.
  const bool feeMissing = !std::isnan(u.consultationFee) && !(u.consultationFee > 0);
  const Json* flag = present(map, "is_profile_incomplete");
  // The flag can only add to the two computed reasons: a false one doesn't clear an empty bio, and
  // a text "true" is ignored. With bio "GP" and fee 150 the result is true only if the flag is the
  // boolean true.
  u.isProfileIncomplete =
      u.bio.trimmed().isEmpty() || feeMissing || (flag && flag->is_boolean() && flag->get<bool>());
  return u;
}

UserProfile userProfileFromServer(const Json& data) {
  if (!data.is_object()) throw FormatError("user profile from the server: not a map");
  // Checked here because the general reader would quietly turn an unreadable id into 0.
  if (!textAsInteger(present(data, "id")))
    throw FormatError("user profile from the server: no readable \"id\"");
  if (strictText(data, "role").value_or(QString()).trimmed().isEmpty())
    throw FormatError("user profile from the server: no \"role\"");
  return userProfileFromJson(data);
}

Json userProfileToJson(const UserProfile& u) {
  Json missing = Json::array();
  for (const QString& field : u.missingFields) missing.push_back(toStd(field));
  // Bio and fee go out under both of their keys with equal values, so either key the reader picks
  // gives the same result.
  return Json{
      {"id", u.id},
      {"username", toStd(u.username)},
      {"email", toStd(u.email)},
      {"role", toStd(u.role)},
      {"full_name", toStd(u.fullName)},
      {"bio", toStd(u.bio)},
      {"doctor_bio", toStd(u.bio)},
      {"consultation_fee", u.consultationFee},
      {"doctor_fee", u.consultationFee},
      {"experience_years", u.experienceYears},
      {"is_profile_incomplete", u.isProfileIncomplete},
      {"missing_fields", std::move(missing)},
      {"phone_code", optionalJson(u.phoneCode)},
      {"phone_number", optionalJson(u.phoneNumber)},
      {"clinic_id", optionalJson(u.clinicId)},
      {"clinic_facility_type", optionalJson(u.facilityType)},
      {"partner_organization_id", optionalJson(u.partnerOrganizationId)},
      {"profile_picture", optionalJson(u.profilePicture)},
      {"doctor_stamp", optionalJson(u.doctorStamp)},
  };
}

}  // namespace hc
