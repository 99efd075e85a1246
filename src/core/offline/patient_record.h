#pragma once
// The one patient shape shared by emergency cases, clinic rows, surgery cases,
// queue rows and the front desk's local patient store.
//
// It is read leniently from any server or cached map: every key may be
// missing or hold another type than expected, and the reader never fails. It
// is written back under the same sixteen keys (absent values as null).

#include "core/json.h"

#include <QString>

#include <optional>

namespace hc {

struct PatientRecord {
  QString patientId;  // "patient_id", else "id"
  QString fullName = QStringLiteral("Unknown");
  QString gender = QStringLiteral("U");
  QString genderDisplay;
  QString phone = QStringLiteral("N/A");
  std::optional<QString> dateOfBirth;
  std::optional<int> age;
  QString allergies;
  QString chronicConditions;
  QString specialNotes;
  std::optional<QString> nationalId;
  std::optional<QString> address;
  std::optional<QString> governorate;
  std::optional<QString> job;
  std::optional<QString> maritalStatus;
  std::optional<int> noOfChildrens;

  bool operator==(const PatientRecord&) const = default;
};

// Reads a patient from any map (a value that is not an object reads like an
// empty map):
// - a text field is the value's text form (the number 7 gives "7"); a missing
//   or null value gives the field's default ("Unknown", "U", "N/A", "" or none);
// - "age" and "no_of_childrens" are the value's text form read as a decimal
//   integer: a missing key gives 0, anything that is not a whole number in
//   decimal notation (a word, a fraction, null) gives none.
PatientRecord patientFromJson(const Json& map);

// The sixteen keys of the record, in a fixed order, each holding its field as
// it is (none as null). Keys of the map it was read from are not kept.
Json patientToJson(const PatientRecord& record);

}  // namespace hc
