#pragma once
// A new account for the laboratory's own staff: the roles offered, what the
// administrator typed, the body it is sent as and the failure texts.
//
// The password goes only into the request body; nothing here logs it.

#include "core/bilingual.h"
#include "core/json.h"

#include <QString>

#include <exception>
#include <vector>

namespace hc {

struct StaffRole {
  QString value;  // "TECH", "PATHOLOGIST", "PHLEBOTOMIST"
  Bilingual label;
};
const std::vector<StaffRole>& staffRoles();

struct StaffDraft {
  QString role = QStringLiteral("TECH");
  QString firstName;
  QString lastName;
  QString username;
  QString password;
  QString phoneNumber;
  QString licenseNumber = QStringLiteral("Quality Assurance-LAB-2026");
  QString vehicleId = QStringLiteral("VAN-01");

  // The first name, the username and the password are required as typed
  // (a blank counts as typed).
  bool hasRequiredFields() const;
};

// {"role_type", "username", "first_name", "last_name", "phone_number" (all
// trimmed), "password" (as typed), "department_id": 1, "license_number" and
// "vehicle_id" (trimmed, whatever the role)}.
Json staffProvisionBody(const StaffDraft& draft);

// What a failed provisioning shows: for a failure of the server client, the
// reply's "error" as text when the reply has one, else the client's own
// description; for any other failure, "Error: " and netErrorMessage in
// Arabic.
QString staffProvisionFailureText(const std::exception_ptr& failure);

}  // namespace hc
