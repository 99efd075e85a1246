#pragma once
// A patient's dossier as the server sends it from "patients/<id>/": identity
// and demographics, the safety alerts, one insurance policy, the encounters,
// the prescriptions and the laboratory and radiology orders.
//
// The readers are strict where the record needs it and lenient where ids
// come as numbers or texts; the patient portal reads its health record with
// the same four row readers. Three rules recur:
//   - integer: the value's text form read as a decimal integer; missing,
//     null, a word or a real (7.0) give 0 (15 and "15" give 15);
//   - text with a default: a text, or the default for a missing or null
//     value; any other JSON type fails the reader (FormatError);
//   - optional text: a text, or none for a missing or null value; any other
//     type fails the reader.
//
//   const PatientDossier dossier = PatientDossier::fromJson(reply["data"]);
//   if (dossier.insurance) showCard(*dossier.insurance);

#include "core/json.h"
#include "core/network/api_response.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace hc {

class ApiClient;

struct InsurancePolicy {
  QString companyName = QStringLiteral("Unknown Provider");
  QString policyNumber = QStringLiteral("N/A");
  // The percentage as the server wrote it (80 gives "80").
  QString coveragePercentage = QStringLiteral("0");
  std::optional<QString> expiryDate;

  // "company_name", else the "name" of the "company" map; "policy_number"
  // and "coverage_percentage" in their text form; "expiry_date" an optional
  // text. Throws FormatError for a value that is not a map.
  static InsurancePolicy fromJson(const Json& map);
  // The map the insurance card reads ("expiry_date" null when none).
  Json toCardMap() const;

  bool operator==(const InsurancePolicy&) const = default;
};

// One encounter. The dossier opens an encounter by its `id`; the portal
// joins a video consultation with `appointmentId` ("appointment_id", else
// "id").
struct DossierAppointmentRow {
  qint64 id = 0;
  qint64 appointmentId = 0;
  QString doctorName = QStringLiteral("Doctor");
  QString date;
  QString time;
  QString status = QStringLiteral("Scheduled");

  bool operator==(const DossierAppointmentRow&) const = default;
};

struct DossierMedicationRow {
  qint64 id = 0;
  qint64 medicationId = 0;  // "medication"
  QString medicationName = QStringLiteral("Medication");
  QString dose;

  bool operator==(const DossierMedicationRow&) const = default;
};

struct DossierLabRow {
  qint64 id = 0;
  QString serviceName = QStringLiteral("Lab Test");
  QString status = QStringLiteral("Pending");
  std::optional<QString> reportFile;  // the report document's address

  bool operator==(const DossierLabRow&) const = default;
};

struct DossierRadiologyRow {
  qint64 id = 0;
  QString serviceName = QStringLiteral("Radiology Scan");
  QString status = QStringLiteral("Pending");

  bool operator==(const DossierRadiologyRow&) const = default;
};

// Each reader takes a JSON map and throws FormatError for anything else or
// for a value of the wrong type.
DossierAppointmentRow dossierAppointmentRowFromJson(const Json& map);
DossierMedicationRow dossierMedicationRowFromJson(const Json& map);
DossierLabRow dossierLabRowFromJson(const Json& map);
DossierRadiologyRow dossierRadiologyRowFromJson(const Json& map);

struct PatientDossier {
  QString patientId;  // the text form of any value
  QString fullName = QStringLiteral("Unknown Patient");
  QString phone;
  std::optional<QString> age;  // the text form of any value
  std::optional<QString> genderDisplay;
  std::optional<QString> dateOfBirth;
  std::optional<QString> nationalId;
  std::optional<QString> address;
  std::optional<QString> governorate;
  QString allergies;
  QString chronicConditions;
  QString specialNotes;
  // The first entry of "insurances" when that list has one, else the
  // "insurance" map, else none.
  std::optional<InsurancePolicy> insurance;
  std::vector<DossierAppointmentRow> appointments;
  std::vector<DossierMedicationRow> prescriptions;
  std::vector<DossierLabRow> labOrders;
  std::vector<DossierRadiologyRow> radiologyOrders;

  // A list key that is missing or null gives no rows; a present one must be
  // a list of maps, rows kept in order. Throws FormatError.
  static PatientDossier fromJson(const Json& map);

  bool operator==(const PatientDossier&) const = default;
};

// "patients/<id>/", the id as one path segment.
QString patientDossierPath(const QString& patientId);

// GET patientDossierPath with the client's own time-outs; the envelope with
// "data" as the server sent it (nullptr when the reply has none). Throws the
// client's failures and FormatError for a body that is not a map.
QCoro::Task<ApiResponse<Json>> fetchPatientDossier(std::shared_ptr<ApiClient> client,
                                                   QString patientId);

// POST to the portal credential reset ("doctor/patient/<id>/reset-password/")
// without a body, so that the server draws the new credential; the envelope
// as fetchPatientDossier gives it.
QCoro::Task<ApiResponse<Json>> postPortalPasswordReset(std::shared_ptr<ApiClient> client,
                                                       QString patientId);

}  // namespace hc
