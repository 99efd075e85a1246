/*
 * Converts a queue row between its JSON map and a QueueEntry, field by field in both directions.
 * Reading goes through small helpers that turn a missing or unreadable value into a default or an
 * empty optional, so one bad field leaves the others intact. Writing mirrors this: an empty
 * optional becomes null, which the reader takes as no value again.
 */
#include "features/practice/data/queue_entry.h"

#include <QDateTime>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

std::optional<qint64> integerVital(const Json& map, std::string_view key) {
  const Json& value = member(map, key);
  return value.is_null() ? std::nullopt : readIntegerText(value);
}

std::optional<double> realVital(const Json& map, std::string_view key) {
  const Json& value = member(map, key);
  return value.is_null() ? std::nullopt : readNumber(value);
}

// The fallback covers a value that cannot be read as an integer as well as a missing one, while a
// 0 that is present is kept: "12" gives 12, a UUID gives the fallback.
qint64 wholeOr(const Json& map, std::string_view key, qint64 fallback = 0) {
  return readIntegerText(member(map, key)).value_or(fallback);
}

// A date-time becomes its local "HH:mm"; any other text stays as it is.
QString checkInClock(const QString& text) {
  if (text.isEmpty()) return text;
  const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
  // A clock text such as "11:05" is no date-time and passes through here, so a row that was
  // already converted keeps its time when it is read again.
  if (!when.isValid()) return text;
  return when.toLocalTime().toString(u"HH:mm"_s);
}

// An integer vital has to stay a JSON integer: written as 120.0 it would come back from
// integerVital as no value.
Json optionalJson(const std::optional<qint64>& value) {
  return value ? Json(*value) : Json();
}
Json optionalJson(const std::optional<double>& value) {
  return value ? Json(*value) : Json();
}

}  // namespace

// Only the identifier and the name are set; the other fields keep the values a new PatientRecord
// starts with.
PatientRecord placeholderQueuePatient(const QString& patientId) {
  PatientRecord patient;
  patient.patientId = patientId;
  patient.fullName = u"Unknown Patient"_s;
  return patient;
}

QueueEntry queueEntryFromJson(const Json& map) {
  QueueEntry entry;
  // Must be read before "appointment_id", which takes this value as its fallback.
  entry.id = wholeOr(map, "id");
  entry.queueNumber = wholeOr(map, "queue_number");
  entry.checkInTime = checkInClock(textOr(map, "check_in_time"));
  const Json& paid = member(map, "is_paid");
  // The type is tested before get<bool>(), which throws on a value of another type. The number 1
  // and the text "True" count as unpaid.
  entry.isPaid = (paid.is_boolean() && paid.get<bool>()) || (paid.is_string() && paid == "true");
  const Json& patient = member(map, "patient");
  entry.patient = patient.is_object() ? patientFromJson(patient)
                                      : placeholderQueuePatient(textOr(map, "patient"));
  // The entry's own initial value serves as the fallback, so this default is declared only in the
  // struct.
  entry.doctorName = textOr(map, "doctor_name", entry.doctorName);
  entry.timeSlot = textOr(map, "time_slot", entry.timeSlot);
  // A local booking's "appointment_id" is its UUID: the row is then known by
  // its local "id", under which its placeholder consultation is kept.
  entry.appointmentId = wholeOr(map, "appointment_id", entry.id);
  entry.status = textOr(map, "status", entry.status);
  entry.vitalsTemperature = realVital(map, "vitals_temperature");
  entry.vitalsSystolicBp = integerVital(map, "vitals_systolic_bp");
  entry.vitalsDiastolicBp = integerVital(map, "vitals_diastolic_bp");
  entry.vitalsPulseRate = integerVital(map, "vitals_pulse_rate");
  entry.vitalsSpo2 = integerVital(map, "vitals_spo2");
  entry.vitalsWeightKg = realVital(map, "vitals_weight_kg");
  entry.vitalsBloodGlucose = realVital(map, "vitals_blood_glucose");
  entry.vitalsHeadCircumferenceCm = realVital(map, "vitals_head_circumference_cm");
  entry.isOffline = flagOr(map, "_is_offline", false);
  return entry;
}

Json queueEntryToJson(const QueueEntry& e) {
  // Each inner list is a pair that starts with a string, which makes the JSON library build an
  // object; one item of another shape would turn the whole value into an array.
  Json row{{"id", e.id},
           {"queue_number", e.queueNumber},
           {"check_in_time", toStd(e.checkInTime)},
           {"is_paid", e.isPaid},
           {"patient", patientToJson(e.patient)},
           {"doctor_name", toStd(e.doctorName)},
           {"time_slot", toStd(e.timeSlot)},
           {"appointment_id", e.appointmentId},
           {"status", toStd(e.status)},
           {"vitals_temperature", optionalJson(e.vitalsTemperature)},
           {"vitals_systolic_bp", optionalJson(e.vitalsSystolicBp)},
           {"vitals_diastolic_bp", optionalJson(e.vitalsDiastolicBp)},
           {"vitals_pulse_rate", optionalJson(e.vitalsPulseRate)},
           {"vitals_spo2", optionalJson(e.vitalsSpo2)},
           {"vitals_weight_kg", optionalJson(e.vitalsWeightKg)},
           {"vitals_blood_glucose", optionalJson(e.vitalsBloodGlucose)},
           {"vitals_head_circumference_cm", optionalJson(e.vitalsHeadCircumferenceCm)}};
  // Written only when set, because the reader takes a missing flag as false.
  if (e.isOffline) row["_is_offline"] = true;
  return row;
}

}  // namespace hc
