/*
 * Reads managed facilities, their staff, departments and wards, and newly issued credentials into
 * records. It is strict about shape and lenient about most single values: a row that is not a map
 * throws FormatError, while a missing text or number takes a default. parseProxyDashboard() joins
 * the row readers, and one malformed row in its lists fails the whole dashboard.
 * placeholderProxyDashboard() fills the same record without a reply.
 */
#include "features/partners/data/turnkey_records.h"

#include "core/errors.h"
#include "core/network/api_response.h"

#include <initializer_list>
#include <string_view>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

void turnkeyRequireMap(const Json& row, const char* what) {
  if (!row.is_object()) throw FormatError(std::string(what) + " is not a map.");
}

// The text form of a present, non-null value; the fallback otherwise.
QString turnkeyText(const Json& row, std::string_view key, const QString& fallback = {}) {
  return textOr(row, key, fallback);
}

// The first of `keys` present with a non-null value, as text.
std::optional<QString> turnkeyFirstText(const Json& row,
                                        std::initializer_list<std::string_view> keys) {
  // The order of the keys is the order of preference; later keys are not looked at once one gives
  // a text.
  for (std::string_view key : keys) {
    if (auto text = optionalText(row, key)) return text;
  }
  return std::nullopt;
}

// Missing, null and unreadable values all become 0, so a caller cannot tell them from a 0 that was
// sent.
long long turnkeyWhole(const Json& row, std::string_view key) {
  return readIntegerText(member(row, key)).value_or(0);
}

// Only the JSON value true counts. A 1, the text "true", null or a missing key gives false, so a
// row without "is_active" reads as inactive.
bool turnkeyIsTrue(const Json& row, std::string_view key) {
  return member(row, key) == true;
}

// The records of the list under `key`: none when absent; every element must
// be a map.
template <typename Record>
std::vector<Record> turnkeyListOf(const Json& data, std::string_view key) {
  const Json& list = member(data, key);
  std::vector<Record> records;
  // Null is treated like an absent key: a "staff" of null gives no records, while a "staff"
  // holding a map throws just below.
  if (list.is_null()) return records;
  if (!list.is_array()) throw FormatError("\"" + std::string(key) + "\" is not a list.");
  records.reserve(list.size());
  // If an element throws, the records read before it are lost too; no partial list is returned.
  for (const Json& element : list) records.push_back(Record::fromJson(element));
  return records;
}

}  // namespace

void checkTurnkeyReply(const Json& reply) {
  checkApiReply(reply, QString::fromUtf16(kTurnkeyReplyFallback));
}

ManagedFacility ManagedFacility::fromJson(const Json& row) {
  turnkeyRequireMap(row, "A facility row");
  ManagedFacility f;
  f.id = turnkeyText(row, "id");
  // Passing the field's own value as the fallback keeps the default where the struct declares it.
  f.name = turnkeyText(row, "name", f.name);
  f.facilityType = turnkeyText(row, "facility_type", f.facilityType);
  f.subdomain = turnkeyText(row, "subdomain");
  f.phone = turnkeyText(row, "phone");
  f.isActive = turnkeyIsTrue(row, "is_active");
  f.createdAt = turnkeyText(row, "created_at");
  f.pendingSync = turnkeyIsTrue(row, "pending_sync");
  return f;
}

ProxyStaffMember ProxyStaffMember::fromJson(const Json& row) {
  turnkeyRequireMap(row, "A staff row");
  ProxyStaffMember m;
  m.id = turnkeyWhole(row, "id");
  m.fullName = turnkeyText(row, "full_name", m.fullName);
  m.phone = turnkeyText(row, "phone");
  m.email = turnkeyText(row, "email");
  m.role = turnkeyText(row, "role", m.role);
  m.roleDisplay = turnkeyText(row, "role_display", m.roleDisplay);
  m.isActive = turnkeyIsTrue(row, "is_active");
  return m;
}

ProxyDepartment ProxyDepartment::fromJson(const Json& row) {
  turnkeyRequireMap(row, "A department row");
  // The braces fill the record by position, so the order here must match the record's. Name and
  // code are both texts, and swapping them would still compile.
  return {turnkeyWhole(row, "id"), turnkeyText(row, "name"), turnkeyText(row, "code")};
}

ProxyWard ProxyWard::fromJson(const Json& row) {
  turnkeyRequireMap(row, "A ward row");
  return {turnkeyWhole(row, "id"), turnkeyText(row, "name"), turnkeyWhole(row, "total_beds")};
}

ProvisionedCredentials ProvisionedCredentials::fromJson(const Json& map) {
  turnkeyRequireMap(map, "The credentials");
  ProvisionedCredentials c;
  c.name = turnkeyFirstText(map, {"name", "doctor_name", "full_name"}).value_or(c.name);
  // A role that is given wins. Without one, the mere presence of "doctor_name", even as null,
  // gives "SURGEON"; otherwise the default role stays.
  if (auto role = optionalText(map, "role")) {
    c.role = *role;
  } else if (map.contains("doctor_name")) {
    c.role = u"SURGEON"_s;
  }
  c.username = turnkeyText(map, "username");
  c.password = turnkeyText(map, "password");
  return c;
}

ProxyDashboard parseProxyDashboard(const Json& data) {
  turnkeyRequireMap(data, "A facility dashboard");
  const Json& clinic = member(data, "clinic");
  // The clinic is the one part a dashboard cannot do without: the lists and the patient count may
  // be absent.
  if (!clinic.is_object()) throw FormatError("The dashboard's \"clinic\" is not a map.");
  ProxyDashboard d;
  d.facility = ManagedFacility::fromJson(clinic);
  d.staff = turnkeyListOf<ProxyStaffMember>(data, "staff");
  d.departments = turnkeyListOf<ProxyDepartment>(data, "departments");
  d.wards = turnkeyListOf<ProxyWard>(data, "wards");
  const Json& patients = member(data, "total_patients");
  if (!patients.is_null()) {
    // This count is stricter than the numbers in the rows: "12" gives 12, but "x" throws where
    // turnkeyWhole() would give 0. Absent or null keeps the record's default.
    const std::optional<long long> count = readIntegerText(patients);
    if (!count) throw FormatError("The dashboard's \"total_patients\" is no whole number.");
    d.totalPatients = *count;
  }
  return d;
}

// Only the id comes from the caller, and it is taken without a check. Fields not set here, the
// lists and the patient count among them, keep their defaults.
ProxyDashboard placeholderProxyDashboard(const QString& facilityId) {
  ProxyDashboard d;
  d.facility.id = facilityId;
  d.facility.name = u"Offline Facility"_s;
  d.facility.facilityType = u"clinic"_s;
  d.facility.isActive = true;
  return d;
}

}  // namespace hc
