#pragma once
// One row of a day's appointments, as the doctor's worklist and the front
// desk's queue show it.
//
// The server, the day cache ("today_appointments_<date>" and "appointments"
// of "emr_offline_cache") and the local hub all hand rows over as JSON maps;
// queueEntryFromJson reads any of them and never fails on decoded JSON, so a
// list is read row by row and a malformed row costs only itself:
//
//   for (const Json& row : reply["appointments"]) {
//     if (row.is_object()) rows.push_back(queueEntryFromJson(row));
//   }
//
// queueEntryToJson writes the seventeen keys back in the order of the fields
// below (the patient through patientToJson, an absent vital as null), then
// "_is_offline" when set; reading that map again gives the same entry.
//
// Free of widgets and of the practice state: the reception area reads its
// queue with the same two functions.

#include "core/json.h"
#include "core/offline/patient_record.h"

#include <QString>

#include <optional>

namespace hc {

// The statuses a row moves through.
namespace appointment_status {
inline const QString scheduled = QStringLiteral("scheduled");
inline const QString waiting = QStringLiteral("waiting");
inline const QString withDoctor = QStringLiteral("with_doctor");
inline const QString completed = QStringLiteral("completed");
inline const QString noShow = QStringLiteral("no_show");
inline const QString cancelled = QStringLiteral("cancelled");
}  // namespace appointment_status

struct QueueEntry {
  qint64 id = 0;           // "id"
  qint64 queueNumber = 0;  // "queue_number"
  QString checkInTime;     // "check_in_time", local "HH:mm" when it was a date-time
  bool isPaid = false;     // "is_paid"
  PatientRecord patient;   // "patient"
  QString doctorName = QStringLiteral("Doctor");   // "doctor_name"
  QString timeSlot = QStringLiteral("--:--");      // "time_slot"
  qint64 appointmentId = 0;                        // "appointment_id", else "id"
  QString status = appointment_status::scheduled;  // "status"
  // Check-in vitals; none when absent, empty or unreadable (never 0).
  std::optional<double> vitalsTemperature;          // "vitals_temperature"
  std::optional<qint64> vitalsSystolicBp;           // "vitals_systolic_bp"
  std::optional<qint64> vitalsDiastolicBp;          // "vitals_diastolic_bp"
  std::optional<qint64> vitalsPulseRate;            // "vitals_pulse_rate"
  std::optional<qint64> vitalsSpo2;                 // "vitals_spo2"
  std::optional<double> vitalsWeightKg;             // "vitals_weight_kg"
  std::optional<double> vitalsBloodGlucose;         // "vitals_blood_glucose"
  std::optional<double> vitalsHeadCircumferenceCm;  // "vitals_head_circumference_cm"
  // A booking made on this device that the server has not taken yet
  // ("_is_offline": true).
  bool isOffline = false;

  bool operator==(const QueueEntry&) const = default;
};

// Reads one row (a value that is not a map reads like an empty map):
// - whole numbers (ids, queue number, the four integer vitals) are the
//   value's text form read as a decimal integer: 120 and "120" give 120,
//   120.0 and "120.0" give the default (0, or none for a vital);
// - real vitals are the value's text form read as a number (37 gives 37.0);
// - "check_in_time": a text that reads as an ISO-8601 date-time becomes its
//   local hour and minute ("2025-03-01T08:05:00Z" at UTC+3 gives "11:05");
//   any other text stays as it came ("8am"); absent gives "";
// - "is_paid": true only for JSON true or the exact text "true";
// - "patient": a map goes through patientFromJson; anything else gives the
//   placeholder patient: identifier the value's text ("" when absent), name
//   "Unknown Patient", gender "U", phone "N/A", every other field empty;
// - "appointment_id" falls back to "id", and then to 0;
// - texts are the value's text form, with the defaults of the fields above.
QueueEntry queueEntryFromJson(const Json& map);

// The seventeen keys in field order, then "_is_offline": true for a local
// booking.
Json queueEntryToJson(const QueueEntry& entry);

// The placeholder patient of a row whose "patient" is not a map.
PatientRecord placeholderQueuePatient(const QString& patientId);

}  // namespace hc
