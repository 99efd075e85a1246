#pragma once
// One receptionist account of a doctor's team, as the roster endpoint and
// the roster cache ("hired_receptionists_roster") hold it:
//
//   {"id": 7, "username": "+967777123456", "email": "...", "full_name": "...",
//    "is_active": true}
//
// A missing or null key gives its default (0, "", true). A key of the wrong type (an
// "id" that is no integer, a "full_name" that is no text) makes
// teamMemberFromJson throw FormatError. Rows kept on this device for an
// account the server has not confirmed yet carry "_is_offline_mock": true.

#include "core/json.h"

#include <QString>

namespace hc {

struct TeamMember {
  qint64 id = 0;
  QString username;
  QString email;
  QString fullName;
  bool isActive = true;
  // Hired or created on this device and not yet in a roster from the server.
  bool isOfflineMock = false;

  bool operator==(const TeamMember&) const = default;
};

// (Defined with the roster operations, in auth_repository.cpp.)
TeamMember teamMemberFromJson(const Json& map);

}  // namespace hc
