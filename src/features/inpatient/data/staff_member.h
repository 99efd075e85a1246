#pragma once
// One account of the facility's staff roster ("hospital/staff/"), read from
// the server's map. Missing or null keys take their defaults ("Unnamed",
// "NURSE", "Staff", inactive, "General"); a value of another type (a number
// under "username", a text under "id") throws FormatError.
//
// A member registered on this device before the server confirmed it has
// `isLocal` set: its id comes from the clock and means nothing to the server
// until a load replaces it with the server's record.

#include "core/json.h"

#include <QString>

namespace hc {

struct StaffMember {
  qint64 id = 0;
  QString username;
  QString email;
  QString firstName;
  QString lastName;
  QString fullName = QStringLiteral("Unnamed");
  QString role = QStringLiteral("NURSE");
  QString roleDisplay = QStringLiteral("Staff");
  bool isActive = false;
  QString department = QStringLiteral("General");
  bool isLocal = false;

  bool operator==(const StaffMember&) const = default;
};

StaffMember staffMemberFromJson(const Json& json);

// The member made on this device for a registration `payload` (the hire
// sheet's map): full name "<first> <last>" trimmed, role "NURSE" and role
// display "Nurse" when the payload has none, active, department "Assigned".
StaffMember localStaffMember(const Json& payload, qint64 id);

}  // namespace hc
