#pragma once
// What the patient portal reads from the server: the patient's own health
// record ("patient/my-health-record/"), the doctors a patient may book
// ("catalog/network-doctors/") and a doctor's free times of one day
// ("appointments/slots/<doctor>/<yyyy-MM-dd>/").
//
// The record's rows are the patient dossier's rows (practice's readers), so
// a visit, prescription or result reads the same on the doctor's side and
// on the patient's.

#include "core/json.h"
#include "core/money.h"
#include "features/practice/data/patient_dossier.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace hc {

namespace patient_portal_cache {
// The encrypted cache box of the portal and its two keys.
inline constexpr QStringView box = u"patient_portal_offline_cache";
inline constexpr QStringView healthRecord = u"my_health_record_cache";
inline constexpr QStringView bookingDoctors = u"patient_booking_doctors_cache";
}  // namespace patient_portal_cache

struct MyHealthRecord {
  Money unpaidBalance;  // "unpaid_balance", a number or its text; unreadable gives 0
  std::vector<DossierAppointmentRow> appointments;
  std::vector<DossierMedicationRow> prescriptions;
  std::vector<DossierLabRow> labResults;
  std::vector<DossierRadiologyRow> radiologyReports;

  // From the reply's data object. A missing or null list gives no rows; a
  // row that is not a map or fails its reader is left out (logged), the
  // others kept in order. Throws FormatError when `data` is not a map or a
  // list key holds something other than a list.
  static MyHealthRecord fromJson(const Json& data);

  bool operator==(const MyHealthRecord&) const = default;
};

struct BookingDoctor {
  qint64 id = 0;                                       // "id" read as an integer; else 0
  QString name = QStringLiteral("Unknown");            // "full_name", else "full_name_ar"
  QString specialization = QStringLiteral("General");  // its text form

  bool operator==(const BookingDoctor&) const = default;
};

// Throws FormatError for a value that is not a map or a "profile_picture"
// that is neither text nor absent (null).
BookingDoctor bookingDoctorFromJson(const Json& map);

// The doctors of a list that read; the others are left out (logged).
std::vector<BookingDoctor> bookingDoctorsFromJson(const Json& list);

// The notifier's twelve standard times ("09:00" ... "19:30"), offered when
// the server's free times cannot be had.
const QStringList& standardBookingTimes();

// "appointments/slots/<doctor>/<yyyy-MM-dd>/", each part one path segment.
QString bookingSlotsPath(qint64 doctorId, const QString& date);

}  // namespace hc
