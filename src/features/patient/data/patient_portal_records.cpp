/*
 * Turns parsed server JSON into the patient portal's value types and builds the path for a
 * doctor's free times. A record or a doctor of the wrong shape throws FormatError, while one bad
 * element inside a list is logged and skipped. PatientPortalNotifier runs the same readers over
 * fresh replies and over copies kept in its cache box, so a stricter rule here also changes what
 * already cached data yields.
 */
#include "features/patient/data/patient_portal_records.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/path_segment.h"

#include <exception>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The rows of `key` that read; a row that does not is logged and left out,
// so one bad row never costs the patient the whole record.
template <typename Row, typename Reader>
std::vector<Row> portalRows(const Json& data, const char* key, Reader read) {
  std::vector<Row> rows;
  const Json& list = member(data, key);
  if (list.is_null()) return rows;
  // Thrown outside the per-row try below, so a key that holds a map, say, fails the whole record
  // instead of passing for an empty list.
  if (!list.is_array())
    throw FormatError(std::string("The health record's \"") + key + "\" is not a list.");
  for (const Json& element : list) {
    try {
      rows.push_back(read(element));
    } catch (const std::exception& error) {
      logWarning(u"Health record: a row of \"%1\" that does not read was left out"_s.arg(
                     QLatin1String(key)),
                 QString::fromUtf8(error.what()));
    }
  }
  return rows;
}

}  // namespace

MyHealthRecord MyHealthRecord::fromJson(const Json& data) {
  if (!data.is_object()) throw FormatError("The health record is not a map.");
  MyHealthRecord record;
  record.unpaidBalance = Money::fromJsonOrZero(member(data, "unpaid_balance"));
  record.appointments =
      portalRows<DossierAppointmentRow>(data, "appointments", dossierAppointmentRowFromJson);
  record.prescriptions =
      portalRows<DossierMedicationRow>(data, "prescriptions", dossierMedicationRowFromJson);
  record.labResults = portalRows<DossierLabRow>(data, "lab_results", dossierLabRowFromJson);
  record.radiologyReports =
      portalRows<DossierRadiologyRow>(data, "radiology_reports", dossierRadiologyRowFromJson);
  return record;
}

BookingDoctor bookingDoctorFromJson(const Json& map) {
  if (!map.is_object()) throw FormatError("A booking doctor is not a map.");
  // Only the type is checked and nothing is stored, yet a number here rejects the doctor, which
  // bookingDoctorsFromJson then leaves out.
  const Json& picture = member(map, "profile_picture");
  if (!picture.is_null() && !picture.is_string())
    throw FormatError("A booking doctor's \"profile_picture\" is not a text.");
  BookingDoctor doctor;
  doctor.id = static_cast<qint64>(readIntegerText(member(map, "id")).value_or(0));
  // The first name that is not null wins, so an empty "full_name" still beats "full_name_ar". With
  // both null the struct's default "Unknown" stays.
  for (const char* key : {"full_name", "full_name_ar"}) {
    const Json& name = member(map, key);
    if (!name.is_null()) {
      doctor.name = textFormQ(name);
      break;
    }
  }
  if (const Json& specialization = member(map, "specialization"); !specialization.is_null())
    doctor.specialization = textFormQ(specialization);
  return doctor;
}

std::vector<BookingDoctor> bookingDoctorsFromJson(const Json& list) {
  std::vector<BookingDoctor> doctors;
  // Unlike portalRows, a value that is not a list gives no doctors and no error, so fetchDoctors
  // checks the reply's type before it calls this.
  if (!list.is_array()) return doctors;
  for (const Json& element : list) {
    try {
      doctors.push_back(bookingDoctorFromJson(element));
    } catch (const std::exception& error) {
      logWarning(u"Booking doctors: a doctor that does not read was left out"_s,
                 QString::fromUtf8(error.what()));
    }
  }
  return doctors;
}

const QStringList& standardBookingTimes() {
  // Built on the first call and shared by later ones, so the returned reference stays valid after
  // the call.
  static const QStringList times{u"09:00"_s, u"09:30"_s, u"10:00"_s, u"10:30"_s,
                                 u"11:00"_s, u"11:30"_s, u"17:00"_s, u"17:30"_s,
                                 u"18:00"_s, u"18:30"_s, u"19:00"_s, u"19:30"_s};
  return times;
}

QString bookingSlotsPath(qint64 doctorId, const QString& date) {
  return u"appointments/slots/"_s + pathSegment(QString::number(doctorId)) + u'/' +
         pathSegment(date) + u'/';
}

}  // namespace hc
