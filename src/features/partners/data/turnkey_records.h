#pragma once
// The records of turnkey provisioning: the facilities a partner deployed, the
// dashboard of one managed facility (its staff, departments and wards) and the
// one-time credentials of an account the server just made.
//
// Each fromJson() reads leniently: a missing key or null gives the field's
// default, a number or flag where a text belongs gives its text form, and a
// whole number is read from the value's text ("8" and 8 give 8, "x" gives 0).
// A parser throws FormatError only on a value of the wrong kind: a row that is
// not a map, a dashboard whose "clinic" is not a map or whose list element is
// not a map, a "total_patients" that is no whole number.

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

// The reply check of every turnkey endpoint: returns when the reply is a map
// whose "status" is "success", else throws ApiReplyError with the reply's
// "message" or "Platform Request Failed".
void checkTurnkeyReply(const Json& reply);
inline constexpr char16_t kTurnkeyReplyFallback[] = u"Platform Request Failed";

// One facility the partner deployed ("b2b/turnkey/network/" rows).
struct ManagedFacility {
  QString id;
  QString name = QStringLiteral("Unknown Facility");
  QString facilityType = QStringLiteral("clinic");  // "hospital" or "clinic"
  QString subdomain;
  QString phone;
  bool isActive = false;  // "is_active" is the boolean true
  QString createdAt;
  // A row this device wrote for a deploy the server has not confirmed yet
  // ("pending_sync" true): its id is the deploy's offline id, which the
  // server does not know.
  bool pendingSync = false;

  // Exactly "hospital"; "Hospital" is a clinic.
  bool isHospital() const { return facilityType == u"hospital"; }
  static ManagedFacility fromJson(const Json& row);
  bool operator==(const ManagedFacility&) const = default;
};

struct ProxyStaffMember {
  long long id = 0;
  QString fullName = QStringLiteral("Unknown Personnel");
  QString phone;
  QString email;
  QString role = QStringLiteral("RECEPTIONIST");
  QString roleDisplay = QStringLiteral("Receptionist");
  bool isActive = false;

  static ProxyStaffMember fromJson(const Json& row);
  bool operator==(const ProxyStaffMember&) const = default;
};

struct ProxyDepartment {
  long long id = 0;
  QString name;
  QString code;

  static ProxyDepartment fromJson(const Json& row);
  bool operator==(const ProxyDepartment&) const = default;
};

struct ProxyWard {
  long long id = 0;
  QString name;
  long long totalBeds = 0;

  static ProxyWard fromJson(const Json& row);
  bool operator==(const ProxyWard&) const = default;
};

// The one-time login of an account the server made (a facility's first
// administrator, a hired staff member). Shown once; never logged.
struct ProvisionedCredentials {
  QString name = QStringLiteral("Administrator");  // "name", "doctor_name", "full_name"
  QString role = QStringLiteral("ADMIN");  // "role", else "SURGEON" with a "doctor_name" key
  QString username;
  QString password;

  static ProvisionedCredentials fromJson(const Json& map);
  bool operator==(const ProvisionedCredentials&) const = default;
};

// The dashboard of one managed facility ("b2b/turnkey/proxy/<id>/dashboard/"'s
// "data").
struct ProxyDashboard {
  ManagedFacility facility;
  std::vector<ProxyStaffMember> staff;
  std::vector<ProxyDepartment> departments;
  std::vector<ProxyWard> wards;
  long long totalPatients = 0;

  bool operator==(const ProxyDashboard&) const = default;
};

// "clinic" (a map, required), "staff", "departments", "wards" (lists of maps,
// empty when absent) and "total_patients" (a whole number, 0 when absent).
ProxyDashboard parseProxyDashboard(const Json& data);

// What a facility's dashboard shows when neither the server nor the cache
// has it: the facility `facilityId`, "Offline Facility", a clinic, active,
// with no staff, departments or wards.
ProxyDashboard placeholderProxyDashboard(const QString& facilityId);

// Names of the turnkey cache box and its keys.
namespace turnkey_cache {
inline const QString box = QStringLiteral("turnkey_offline_cache");
// The network rows as the server sent them, with this device's deploys first.
inline const QString network = QStringLiteral("my_network_clinics");
// + the facility id: the dashboard "data" map of one facility.
inline const QString dashboardPrefix = QStringLiteral("proxy_dashboard_");
}  // namespace turnkey_cache

// Outbox priorities of the turnkey writes (higher is pushed first).
namespace turnkey_priority {
inline constexpr int deploy = 100;
inline constexpr int hire = 90;
inline constexpr int ward = 50;
inline constexpr int department = 50;
}  // namespace turnkey_priority

}  // namespace hc
