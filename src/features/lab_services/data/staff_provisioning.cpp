/*
 * Supplies the roles for a new staff account, checks and serialises the typed draft, and words a
 * failed request. The caller is expected to test hasRequiredFields() itself, since
 * staffProvisionBody() builds a body from any draft.
 */
#include "features/lab_services/data/staff_provisioning.h"

#include "core/network/api_client_error.h"
#include "core/network/error_kinds.h"

namespace hc {

using namespace Qt::StringLiterals;

// The list is built on the first call and lives until the program ends, so references to it stay
// valid.
const std::vector<StaffRole>& staffRoles() {
  static const std::vector<StaffRole> roles{
      {u"TECH"_s, {u"فني / أخصائي مختبر (LAB_TECH)"_s, u"Certified Lab Technician (TECH)"_s}},
      {u"PATHOLOGIST"_s,
       {u"طبيب / استشاري أنسجة وأورام (PATHOLOGIST)"_s, u"Consultant Pathologist (PATHOLOGIST)"_s}},
      {u"PHLEBOTOMIST"_s,
       {u"سحب عينات وسائق نقل (PHLEBOTOMIST)"_s,
        u"Mobile Phlebotomist / Courier (PHLEBOTOMIST)"_s}},
  };
  return roles;
}

bool StaffDraft::hasRequiredFields() const {
  return !firstName.isEmpty() && !username.isEmpty() && !password.isEmpty();
}

Json staffProvisionBody(const StaffDraft& draft) {
  return Json{{"role_type", toStd(draft.role)},
              {"username", toStd(draft.username.trimmed())},
              {"first_name", toStd(draft.firstName.trimmed())},
              {"last_name", toStd(draft.lastName.trimmed())},
              {"phone_number", toStd(draft.phoneNumber.trimmed())},
              {"password", toStd(draft.password)},
              {"department_id", 1},
              {"license_number", toStd(draft.licenseNumber.trimmed())},
              {"vehicle_id", toStd(draft.vehicleId.trimmed())}};
}

// Rethrows the stored exception to tell its type, so `failure` must not be null. Other types fall
// through the empty catch to the general text at the end.
QString staffProvisionFailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiClientError& error) {
    const Json& body = error.body();
    // The object test comes before contains() and the key lookup, so a reply that is a list or
    // plain text falls back to what().
    if (error.hasReply() && body.is_object() && body.contains("error")) {
      return textFormQ(body["error"]);
    }
    return QString::fromStdString(error.what());
  } catch (...) {
  }
  return u"Error: "_s + netErrorMessage(failure, true);
}

}  // namespace hc
