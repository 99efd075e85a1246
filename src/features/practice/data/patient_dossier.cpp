/*
 * Turns the server's JSON for one patient into a PatientDossier and sends the requests that fetch
 * a dossier or reset a portal credential. The requests return the envelope with its data still
 * raw, so the caller passes that data to PatientDossier::fromJson as a separate step. That reader
 * checks for a map first, then reads the plain fields, the insurance and the row lists through
 * small typed helpers. A FormatError from a helper or row reader is not caught on the way, so one
 * bad value fails the whole dossier instead of leaving it half filled.
 */
#include "features/practice/data/patient_dossier.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/practice/data/doctor_emr_repository.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Hands back the same reference it was given, without a copy. Readers call it before touching a
// key, so that a list or a text in place of a map fails with a message naming the record.
const Json& requireDossierMap(const Json& value, const char* what) {
  if (!value.is_object()) throw FormatError(std::string(what) + " is not a JSON object");
  return value;
}

// The integer rule: the value's text form as a decimal integer, else 0.
qint64 dossierInteger(const Json& map, std::string_view key) {
  // An id of 0 therefore means "missing or unreadable" as well as a literal 0; the two cannot be
  // told apart afterwards.
  return readIntegerText(member(map, key)).value_or(0);
}

// A text, or `fallback` for a missing or null value; any other type fails.
QString dossierText(const Json& map, std::string_view key, const QString& fallback = {}) {
  const Json& value = member(map, key);
  if (value.is_null()) return fallback;
  if (!value.is_string()) throw FormatError("\"" + std::string(key) + "\" is not a text");
  return fromStd(value.get_ref<const std::string&>());
}

// Keeps absence apart from emptiness: a null gives none, while "" gives a present, empty text.
// dossierText without a fallback gives an empty text for both.
std::optional<QString> dossierOptionalText(const Json& map, std::string_view key) {
  const Json& value = member(map, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw FormatError("\"" + std::string(key) + "\" is not a text");
  return fromStd(value.get_ref<const std::string&>());
}

// Any present, non-null value in its text form.
std::optional<QString> dossierAnyText(const Json& map, std::string_view key) {
  const Json& value = member(map, key);
  if (value.is_null()) return std::nullopt;
  return textFormQ(value);
}

// Calls the reader once per entry, in list order. If it throws, the rows read so far are discarded
// with the local vector, so a caller gets the complete list or none.
template <typename Row, typename Reader>
std::vector<Row> dossierRows(const Json& map, std::string_view key, Reader read) {
  std::vector<Row> rows;
  const Json& list = member(map, key);
  if (list.is_null()) return rows;
  if (!list.is_array()) throw FormatError("\"" + std::string(key) + "\" is not a list");
  rows.reserve(list.size());
  for (const Json& row : list) rows.push_back(read(row));
  return rows;
}

// The list is tried first, and an empty one falls through: "insurances": [] with an "insurance"
// map gives that map's policy. An "insurances" that is present but not a list throws even when
// "insurance" is usable. Entries after the first are not looked at, so a malformed second one goes
// unnoticed.
std::optional<InsurancePolicy> dossierInsurance(const Json& map) {
  const Json& policies = member(map, "insurances");
  if (!policies.is_null()) {
    if (!policies.is_array()) throw FormatError("\"insurances\" is not a list");
    if (!policies.empty()) return InsurancePolicy::fromJson(policies.front());
  }
  const Json& single = member(map, "insurance");
  if (!single.is_null()) return InsurancePolicy::fromJson(single);
  return std::nullopt;
}

}  // namespace

InsurancePolicy InsurancePolicy::fromJson(const Json& map) {
  requireDossierMap(map, "An insurance policy");
  InsurancePolicy policy;
  // Any non-null "company_name" wins, even an empty text; the nested name is read only when it is
  // missing or null. With neither, the default from the struct stays.
  if (auto company = dossierAnyText(map, "company_name")) {
    policy.companyName = *company;
  } else if (auto name = dossierAnyText(member(map, "company"), "name")) {
    policy.companyName = *name;
  }
  // The field's own initial value serves as the fallback, so the defaults are written only in the
  // struct. The row readers below do the same.
  policy.policyNumber = dossierAnyText(map, "policy_number").value_or(policy.policyNumber);
  policy.coveragePercentage =
      dossierAnyText(map, "coverage_percentage").value_or(policy.coveragePercentage);
  // Stricter than the fields above: a number here throws instead of being turned into text.
  policy.expiryDate = dossierOptionalText(map, "expiry_date");
  return policy;
}

// Uses the flat keys that fromJson reads, so a name that came from the nested "company" map leaves
// as "company_name".
Json InsurancePolicy::toCardMap() const {
  Json map{{"company_name", toStd(companyName)},
           {"policy_number", toStd(policyNumber)},
           {"coverage_percentage", toStd(coveragePercentage)},
           {"expiry_date", nullptr}};
  if (expiryDate) map["expiry_date"] = toStd(*expiryDate);
  return map;
}

DossierAppointmentRow dossierAppointmentRowFromJson(const Json& map) {
  requireDossierMap(map, "An encounter");
  DossierAppointmentRow row;
  row.id = dossierInteger(map, "id");
  // Tests the raw value for null, not the parsed number for 0. With id 12, a missing
  // "appointment_id" gives 12, but an unreadable one such as "x" gives 0 and does not fall back to
  // the id.
  row.appointmentId =
      member(map, "appointment_id").is_null() ? row.id : dossierInteger(map, "appointment_id");
  row.doctorName = dossierText(map, "doctor_name", row.doctorName);
  row.date = dossierText(map, "date");
  row.time = dossierText(map, "time");
  row.status = dossierText(map, "status", row.status);
  return row;
}

DossierMedicationRow dossierMedicationRowFromJson(const Json& map) {
  requireDossierMap(map, "A prescription");
  DossierMedicationRow row;
  row.id = dossierInteger(map, "id");
  row.medicationId = dossierInteger(map, "medication");
  row.medicationName = dossierText(map, "medication_name", row.medicationName);
  row.dose = dossierText(map, "dose");
  return row;
}

DossierLabRow dossierLabRowFromJson(const Json& map) {
  requireDossierMap(map, "A laboratory order");
  DossierLabRow row;
  row.id = dossierInteger(map, "id");
  row.serviceName = dossierText(map, "service_name", row.serviceName);
  row.status = dossierText(map, "status", row.status);
  row.reportFile = dossierOptionalText(map, "report_file");
  return row;
}

DossierRadiologyRow dossierRadiologyRowFromJson(const Json& map) {
  requireDossierMap(map, "A radiology order");
  DossierRadiologyRow row;
  row.id = dossierInteger(map, "id");
  row.serviceName = dossierText(map, "service_name", row.serviceName);
  row.status = dossierText(map, "status", row.status);
  return row;
}

PatientDossier PatientDossier::fromJson(const Json& map) {
  requireDossierMap(map, "A patient dossier");
  PatientDossier dossier;
  // Accepts a number or a text, so 15 and "15" give the same id. The name on the next line must be
  // a text; a number there throws.
  dossier.patientId = dossierAnyText(map, "patient_id").value_or(QString());
  dossier.fullName = dossierText(map, "full_name", dossier.fullName);
  dossier.phone = dossierText(map, "phone");
  dossier.age = dossierAnyText(map, "age");
  dossier.genderDisplay = dossierOptionalText(map, "gender_display");
  dossier.dateOfBirth = dossierOptionalText(map, "date_of_birth");
  dossier.nationalId = dossierOptionalText(map, "national_id");
  dossier.address = dossierOptionalText(map, "address");
  dossier.governorate = dossierOptionalText(map, "governorate");
  dossier.allergies = dossierText(map, "allergies");
  dossier.chronicConditions = dossierText(map, "chronic_conditions");
  dossier.specialNotes = dossierText(map, "special_notes");
  dossier.insurance = dossierInsurance(map);
  dossier.appointments =
      dossierRows<DossierAppointmentRow>(map, "appointments", dossierAppointmentRowFromJson);
  dossier.prescriptions =
      dossierRows<DossierMedicationRow>(map, "prescriptions", dossierMedicationRowFromJson);
  dossier.labOrders = dossierRows<DossierLabRow>(map, "lab_orders", dossierLabRowFromJson);
  dossier.radiologyOrders =
      dossierRows<DossierRadiologyRow>(map, "radiology_orders", dossierRadiologyRowFromJson);
  return dossier;
}

QString patientDossierPath(const QString& patientId) {
  return u"patients/"_s + pathSegment(patientId) + u"/"_s;
}

namespace {

// The lambda returns a copy of the data, so the envelope does not point into a reply body that
// ends with the coroutine.
ApiResponse<Json> dossierEnvelope(const Json& body) {
  return parseApiEnvelope(body, [](const Json* data) { return data ? *data : Json(); });
}

}  // namespace

// Client and id are taken by value so that the coroutine's frame owns them while it is suspended;
// references could dangle if the caller's objects went first. Failures reach the caller when it
// awaits the task.
QCoro::Task<ApiResponse<Json>> fetchPatientDossier(std::shared_ptr<ApiClient> client,
                                                   QString patientId) {
  const ApiReply reply = co_await client->get(patientDossierPath(patientId));
  co_return dossierEnvelope(reply.body);
}

QCoro::Task<ApiResponse<Json>> postPortalPasswordReset(std::shared_ptr<ApiClient> client,
                                                       QString patientId) {
  const ApiReply reply = co_await client->post(patientPasswordResetPath(patientId));
  co_return dossierEnvelope(reply.body);
}

}  // namespace hc
