/*
 * Converts patients between JSON maps and records, for storage and exchange. Reading replaces
 * absent or unusable values with defaults or none instead of failing; writing puts out every key,
 * so a record read back keeps the difference between an unknown number and 0.
 */
#include "core/offline/patient_record.h"

#include <limits>

namespace hc {

namespace {

// A missing key reads as "0"; a present value (null included) as its text form.
std::optional<int> lenientInteger(const Json& map, std::string_view key) {
  if (!map.is_object()) return 0;
  const auto it = map.find(key);
  if (it == map.end()) return 0;
  // The value is read as a wider type first, so 3000000000 ends as none below instead of wrapping
  // into a wrong int.
  const std::optional<long long> value = readIntegerText(*it);
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

// None becomes an explicit null, while an empty string stays "".
Json optionalToJson(const std::optional<QString>& value) {
  return value ? Json(toStd(*value)) : Json();
}

Json optionalToJson(const std::optional<int>& value) {
  return value ? Json(*value) : Json();
}

}  // namespace

PatientRecord patientFromJson(const Json& map) {
  PatientRecord r;
  // "id" counts only when "patient_id" is missing or null.
  r.patientId = textOr(map, "patient_id", textOr(map, "id"));
  // Passing the field itself as fallback keeps the default set in the struct, here "Unknown".
  r.fullName = textOr(map, "full_name", r.fullName);
  r.gender = textOr(map, "gender", r.gender);
  r.genderDisplay = textOr(map, "gender_display");
  r.phone = textOr(map, "phone", r.phone);
  r.dateOfBirth = optionalText(map, "date_of_birth");
  // A map without "age" gives 0, and patientToJson then writes that 0 out.
  r.age = lenientInteger(map, "age");
  r.allergies = textOr(map, "allergies");
  r.chronicConditions = textOr(map, "chronic_conditions");
  r.specialNotes = textOr(map, "special_notes");
  r.nationalId = optionalText(map, "national_id");
  r.address = optionalText(map, "address");
  r.governorate = optionalText(map, "governorate");
  r.job = optionalText(map, "job");
  r.maritalStatus = optionalText(map, "marital_status");
  r.noOfChildrens = lenientInteger(map, "no_of_childrens");
  return r;
}

Json patientToJson(const PatientRecord& r) {
  // Null numbers must stay in the map: if "age" were left out when none, patientFromJson would
  // read it back as 0.
  return Json{
      {"patient_id", toStd(r.patientId)},
      {"full_name", toStd(r.fullName)},
      {"gender", toStd(r.gender)},
      {"gender_display", toStd(r.genderDisplay)},
      {"phone", toStd(r.phone)},
      {"date_of_birth", optionalToJson(r.dateOfBirth)},
      {"age", optionalToJson(r.age)},
      {"allergies", toStd(r.allergies)},
      {"chronic_conditions", toStd(r.chronicConditions)},
      {"special_notes", toStd(r.specialNotes)},
      {"national_id", optionalToJson(r.nationalId)},
      {"address", optionalToJson(r.address)},
      {"governorate", optionalToJson(r.governorate)},
      {"job", optionalToJson(r.job)},
      {"marital_status", optionalToJson(r.maritalStatus)},
      {"no_of_childrens", optionalToJson(r.noOfChildrens)},
  };
}

}  // namespace hc
