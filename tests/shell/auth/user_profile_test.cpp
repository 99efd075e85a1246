// Reading user objects (fallback keys, types, incompleteness) and the stored
// form.

#include "shell/auth/user_profile.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hc {
namespace {

// Pins how user JSON becomes a UserProfile and back. Table entries pair a JSON text with a check
// that runs on the parsed profile, and a second list holds texts whose reading must throw
// FormatError. The later tests start from one filled profile, write it with userProfileToJson,
// read it back and compare, then edit it through copyWith. The incomplete flag links them: reading
// works it out from the bio, the fee and the stored flag, while copyWith carries it over
// unchanged.
struct ReadCase {
  const char* json;
  std::function<void(const UserProfile&)> check;
};

// Numbers are read leniently: "42" gives 42, while "4a" and the fractional form 42.0 give id 0
// without an error. The id 9007199254740993 is 2^53 + 1, which a double cannot hold, so it would
// change if it passed through one.
TEST(UserProfile, ReadingTable) {
  const std::vector<ReadCase> cases = {
      {R"({})",
       [](const UserProfile& u) {
         EXPECT_EQ(u.id, 0);
         EXPECT_EQ(u.username, QString());
         EXPECT_EQ(u.email, QString());
         EXPECT_EQ(u.fullName, QString());
         EXPECT_EQ(u.bio, QString());
         EXPECT_EQ(u.role, QStringLiteral("PATIENT"));
         EXPECT_EQ(u.consultationFee, 0.0);
         EXPECT_EQ(u.experienceYears, 0);
         EXPECT_TRUE(u.missingFields.isEmpty());
         // These fields are optionals, and the test is for presence, not for empty text: a missing
         // key must leave no value at all.
         EXPECT_FALSE(u.phoneCode || u.phoneNumber || u.clinicId || u.facilityType ||
                      u.partnerOrganizationId || u.profilePicture || u.doctorStamp);
         EXPECT_TRUE(u.isProfileIncomplete);  // empty bio
       }},
      {R"({"doctor_bio": "x", "doctor_fee": "150"})",
       [](const UserProfile& u) {
         // Both values come from the fallback keys, as the main ones are absent, and the fee is
         // parsed from text.
         EXPECT_EQ(u.bio, QStringLiteral("x"));
         EXPECT_EQ(u.consultationFee, 150.0);
         EXPECT_FALSE(u.isProfileIncomplete);
       }},
      {R"({"bio": "x", "consultation_fee": 0})",
       [](const UserProfile& u) { EXPECT_TRUE(u.isProfileIncomplete); }},
      {R"({"bio": "  ", "consultation_fee": 10})",
       [](const UserProfile& u) { EXPECT_TRUE(u.isProfileIncomplete); }},
      {R"({"bio": "x", "consultation_fee": -5})",
       [](const UserProfile& u) { EXPECT_TRUE(u.isProfileIncomplete); }},
      // A fee that is not a number does not alone make the profile incomplete.
      {R"({"bio": "x", "consultation_fee": "NaN"})",
       [](const UserProfile& u) {
         // NaN is unequal even to itself, so an equality check could not pass here. It also fails
         // every ordered comparison, so it does not count as a fee of zero or less.
         EXPECT_TRUE(std::isnan(u.consultationFee));
         EXPECT_FALSE(u.isProfileIncomplete);
       }},
      {R"({"bio": "x", "consultation_fee": 10, "is_profile_incomplete": true})",
       [](const UserProfile& u) { EXPECT_TRUE(u.isProfileIncomplete); }},
      {R"({"bio": "x", "consultation_fee": 10, "is_profile_incomplete": "true"})",
       [](const UserProfile& u) { EXPECT_FALSE(u.isProfileIncomplete); }},
      // "bio" wins over "doctor_bio"; the fee's text is read.
      {R"({"bio": "a", "doctor_bio": "b", "consultation_fee": "abc", "doctor_fee": 9})",
       [](const UserProfile& u) {
         EXPECT_EQ(u.bio, QStringLiteral("a"));
         // The main key is present, so its unreadable text gives 0 and the 9 under "doctor_fee" is
         // not used instead.
         EXPECT_EQ(u.consultationFee, 0.0);
       }},
      {R"({"bio": 12})", [](const UserProfile& u) { EXPECT_EQ(u.bio, QStringLiteral("12")); }},
      {R"({"id": "42"})", [](const UserProfile& u) { EXPECT_EQ(u.id, 42); }},
      {R"({"id": 42})", [](const UserProfile& u) { EXPECT_EQ(u.id, 42); }},
      {R"({"id": "4a"})", [](const UserProfile& u) { EXPECT_EQ(u.id, 0); }},
      {R"({"id": 42.0})", [](const UserProfile& u) { EXPECT_EQ(u.id, 0); }},
      {R"({"id": 9007199254740993})",
       [](const UserProfile& u) { EXPECT_EQ(u.id, 9007199254740993LL); }},
      {R"({"experience_years": 7.5})",
       [](const UserProfile& u) { EXPECT_EQ(u.experienceYears, 0); }},
      {R"({"experience_years": "12"})",
       [](const UserProfile& u) { EXPECT_EQ(u.experienceYears, 12); }},
      {R"({"facility_type": "clinic"})",
       [](const UserProfile& u) { EXPECT_EQ(u.facilityType, QStringLiteral("clinic")); }},
      {R"({"facility_type": "clinic", "clinic_facility_type": "hospital"})",
       [](const UserProfile& u) { EXPECT_EQ(u.facilityType, QStringLiteral("hospital")); }},
      {R"({"missing_fields": ["bio", 3, null], "phone_number": null, "clinic_id": "c-1"})",
       [](const UserProfile& u) {
         // List elements that are not texts are turned into text rather than dropped, so even null
         // becomes the word "null".
         EXPECT_EQ(u.missingFields, (QStringList{"bio", "3", "null"}));
         EXPECT_FALSE(u.phoneNumber);
         EXPECT_EQ(u.clinicId, QStringLiteral("c-1"));
       }},
      // The role is kept exactly as received.
      {R"({"role": " doctor "})",
       [](const UserProfile& u) { EXPECT_EQ(u.role, QStringLiteral(" doctor ")); }},
  };
  for (const auto& c : cases) {
    // Names the JSON in any failure message, since the checks inside the lambdas would otherwise
    // not tell which entry failed.
    SCOPED_TRACE(c.json);
    c.check(userProfileFromJson(parseJson(c.json)));
  }
}

// These fields are strict where the numeric ones fall back to 0. The facility type is checked even
// when its value would lose: "clinic_facility_type" is valid and wins, yet the number under
// "facility_type" still fails the read. An array in place of the user object fails too.
TEST(UserProfile, MistypedTextsAndListsFailTheRead) {
  for (const char* json :
       {R"({"clinic_id": 12})", R"({"username": true})", R"({"role": ["DOCTOR"]})",
        R"({"missing_fields": "bio"})", R"({"facility_type": 1})",
        R"({"clinic_facility_type": "hospital", "facility_type": 2})", R"({"doctor_stamp": {}})",
        R"([])"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(userProfileFromJson(parseJson(json)), FormatError);
  }
}

// A complete profile: it has a bio and a positive fee, so reading it back does not mark it
// incomplete. Two optionals are left without a value so that the stored form has nulls to write.
UserProfile fullProfile() {
  UserProfile u;
  u.id = 77;
  u.username = QStringLiteral("+967771234567");
  u.email = QStringLiteral("a@b.c");
  u.role = QStringLiteral("DOCTOR");
  u.fullName = QStringLiteral("سارة أحمد");
  u.bio = QStringLiteral("Cardiology");
  u.consultationFee = 1500.5;
  u.experienceYears = 9;
  u.isProfileIncomplete = false;
  u.missingFields = {QStringLiteral("doctor_stamp")};
  u.phoneCode = QStringLiteral("+967");
  u.phoneNumber = QStringLiteral("0771234567");
  u.clinicId = QStringLiteral("clinic-9");
  u.facilityType = QStringLiteral("clinic");
  u.partnerOrganizationId = std::nullopt;
  u.profilePicture = QStringLiteral("/media/p.png");
  u.doctorStamp = std::nullopt;
  return u;
}

// The bio and the fee are written under both their main and fallback keys. The facility type is
// written just as "clinic_facility_type", the key that wins on reading. Absent optionals keep
// their key with a null, which reads back as no value, so the round trip compares equal.
TEST(UserProfile, StoredFormHasItsKeysInOrderAndReadsBackEqual) {
  const UserProfile u = fullProfile();
  const Json map = userProfileToJson(u);
  std::vector<std::string> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "id", "username", "email", "role", "full_name", "bio", "doctor_bio",
                "consultation_fee", "doctor_fee", "experience_years", "is_profile_incomplete",
                "missing_fields", "phone_code", "phone_number", "clinic_id", "clinic_facility_type",
                "partner_organization_id", "profile_picture", "doctor_stamp"}));
  EXPECT_EQ(map["doctor_bio"], "Cardiology");
  EXPECT_EQ(map["doctor_fee"], 1500.5);
  EXPECT_TRUE(map["partner_organization_id"].is_null());
  EXPECT_EQ(userProfileFromJson(map), u);

  // The written flag keeps an incomplete profile incomplete after the round trip.
  UserProfile flagged = u;
  // The bio and fee are still filled in, so after reading only the stored flag can make this
  // profile incomplete.
  flagged.isProfileIncomplete = true;
  EXPECT_EQ(userProfileFromJson(userProfileToJson(flagged)), flagged);
  // A default profile has an empty bio, so it reads back as incomplete from its content.
  EXPECT_EQ(userProfileFromJson(userProfileToJson(UserProfile{})).isProfileIncomplete, true);
}

// The first four arguments replace the name, email, bio and phone number. The phone code and
// picture come after them and may be omitted, in which case the old values stay.
TEST(UserProfile, CopyWithReplacesTheEditedFieldsOnly) {
  const UserProfile u = fullProfile();
  const UserProfile same = u.copyWith(QStringLiteral("N"), QStringLiteral("e@x"),
                                      QStringLiteral("bio"), QStringLiteral("0770000000"));
  EXPECT_EQ(same.fullName, QStringLiteral("N"));
  EXPECT_EQ(same.email, QStringLiteral("e@x"));
  EXPECT_EQ(same.bio, QStringLiteral("bio"));
  EXPECT_EQ(same.phoneNumber, QStringLiteral("0770000000"));
  EXPECT_EQ(same.phoneCode, u.phoneCode);
  EXPECT_EQ(same.profilePicture, u.profilePicture);
  EXPECT_EQ(same.isProfileIncomplete, u.isProfileIncomplete);
  EXPECT_EQ(same.clinicId, u.clinicId);

  // An empty bio is taken as a new value, not as "keep the old one". Dereferencing the phone
  // number is valid because fullProfile sets it. Read from JSON, a profile with this empty bio
  // would be incomplete, but the copy keeps the flag it had.
  const UserProfile changed = u.copyWith(u.fullName, u.email, QString(), *u.phoneNumber,
                                         QStringLiteral("+966"), QStringLiteral("/media/q.png"));
  EXPECT_EQ(changed.phoneCode, QStringLiteral("+966"));
  EXPECT_EQ(changed.profilePicture, QStringLiteral("/media/q.png"));
  EXPECT_FALSE(changed.isProfileIncomplete);  // not recomputed from the empty bio
}

}  // namespace
}  // namespace hc
