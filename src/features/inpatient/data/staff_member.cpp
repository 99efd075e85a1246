/*
 * Builds staff members in two ways with opposite strictness. Reading the server's map throws
 * FormatError on a value of the wrong type, while building a local member from a registration
 * payload treats such a value as empty. Both fill the same struct, and only the local path sets
 * isLocal.
 */
#include "features/inpatient/data/staff_member.h"

#include "core/errors.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace {

QString staffText(const Json& json, std::string_view key, const QString& fallback) {
  const Json& value = member(json, key);
  // The fallback replaces a null only; an empty text from the server is kept.
  if (value.is_null()) return fallback;
  if (!value.is_string()) throw FormatError("staff member \"" + std::string(key) + "\" is no text");
  return QString::fromStdString(value.get<std::string>());
}

}  // namespace

StaffMember staffMemberFromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a staff member is not a map");
  StaffMember staff;
  const Json& id = member(json, "id");
  if (!id.is_null()) {
    // A number with a fraction part, such as 5.0, is refused too, since it is not stored as an
    // integer.
    if (!id.is_number_integer()) throw FormatError("staff member \"id\" is no integer");
    staff.id = id.get<qint64>();
  }
  staff.username = staffText(json, "username", {});
  staff.email = staffText(json, "email", {});
  staff.firstName = staffText(json, "first_name", {});
  staff.lastName = staffText(json, "last_name", {});
  staff.fullName = staffText(json, "full_name", u"Unnamed"_s);
  staff.role = staffText(json, "role", u"NURSE"_s);
  staff.roleDisplay = staffText(json, "role_display", u"Staff"_s);
  const Json& active = member(json, "is_active");
  if (!active.is_null()) {
    if (!active.is_boolean()) throw FormatError("staff member \"is_active\" is no boolean");
    staff.isActive = active.get<bool>();
  }
  staff.department = staffText(json, "department", u"General"_s);
  return staff;
}

StaffMember localStaffMember(const Json& payload, qint64 id) {
  const auto text = [&payload](std::string_view key) {
    const Json& value = member(payload, key);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
  };
  StaffMember staff;
  staff.id = id;
  staff.username = text("username");
  staff.email = text("email");
  staff.firstName = text("first_name");
  staff.lastName = text("last_name");
  // Trimming covers a missing half: no first name and "Rao" gives "Rao". With both missing the
  // result is empty, not the struct's default "Unnamed".
  staff.fullName = (staff.firstName + u' ' + staff.lastName).trimmed();
  const QString role = text("role");
  staff.role = role.isEmpty() ? u"NURSE"_s : role;
  // A given role is shown as its raw word, because the payload's display text is not looked at.
  staff.roleDisplay = role.isEmpty() ? u"Nurse"_s : role;
  staff.isActive = true;
  staff.department = u"Assigned"_s;
  staff.isLocal = true;
  return staff;
}

}  // namespace hc
