/*
 * Reads triage cases from JSON, writes them back, and grades vital signs into an acuity level. The
 * reader is lenient: a field it can't read becomes none or a default, and it throws only when the
 * whole value is not a map. The writer produces the flat layout, which the reader accepts beside
 * the one with a nested patient map. The level of a case read from JSON comes from its
 * "triage_level" text; triageAcuityFor works from vitals alone and is not consulted there.
 */
#include "features/acute/data/triage_case.h"

#include "core/errors.h"

#include <climits>
#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The text form of a present, non-null member.
std::optional<QString> triageText(const Json& map, std::string_view key) {
  const Json& value = member(map, key);
  if (value.is_null()) return std::nullopt;
  return textFormQ(value);
}

// A whole number read from the member's text form.
std::optional<long long> triageWhole(const Json& map, std::string_view key) {
  const Json& value = member(map, key);
  if (value.is_null()) return std::nullopt;
  return readIntegerText(Json(textForm(value)));
}

std::optional<int> triageInt(const Json& map, std::string_view key) {
  const std::optional<long long> whole = triageWhole(map, key);
  // Checked before the cast, so 3000000000 reads as none instead of turning into some other int.
  if (!whole || *whole < INT_MIN || *whole > INT_MAX) return std::nullopt;
  return static_cast<int>(*whole);
}

// A decimal number read from the member's text form.
std::optional<double> triageReal(const Json& map, std::string_view key) {
  const std::optional<QString> text = triageText(map, key);
  if (!text) return std::nullopt;
  bool ok = false;
  const double value = text->trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The first of two keys that is present and not null.
const Json& triageFirstOf(const Json& map, std::string_view key, std::string_view alias) {
  // The result is a reference, not a copy, so it must not be used after the map is gone.
  const Json& value = member(map, key);
  return value.is_null() ? member(map, alias) : value;
}

Json optionalJson(const std::optional<int>& value) {
  return value ? Json(*value) : Json(nullptr);
}
Json optionalJson(const std::optional<double>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

QString triageLevelWord(TriageAcuityLevel level) {
  // There is no default case, so a compiler can warn when a new level is not handled. Blue leaves
  // the switch and shares the final return.
  switch (level) {
    case TriageAcuityLevel::red: return u"red"_s;
    case TriageAcuityLevel::orange: return u"orange"_s;
    case TriageAcuityLevel::yellow: return u"yellow"_s;
    case TriageAcuityLevel::green: return u"green"_s;
    case TriageAcuityLevel::blue: break;
  }
  return u"blue"_s;
}

int triageLevelPosition(TriageAcuityLevel level) {
  // Rests on the enumerators' numeric values: the one with value 0 gets position 1. Reordering the
  // enum changes these positions.
  return static_cast<int>(level) + 1;
}

TriageAcuityLevel triageLevelFromText(const std::optional<QString>& text) {
  if (!text) return TriageAcuityLevel::blue;
  // Three vocabularies are accepted for each level, ignoring case and outer spaces: " Level_2 "
  // gives orange. Missing or unknown text, "level_5" included, gives blue.
  const QString word = text->trimmed().toLower();
  if (word == u"red" || word == u"resuscitation" || word == u"level_1") {
    return TriageAcuityLevel::red;
  }
  if (word == u"orange" || word == u"emergent" || word == u"level_2") {
    return TriageAcuityLevel::orange;
  }
  if (word == u"yellow" || word == u"urgent" || word == u"level_3") {
    return TriageAcuityLevel::yellow;
  }
  if (word == u"green" || word == u"standard" || word == u"level_4") {
    return TriageAcuityLevel::green;
  }
  return TriageAcuityLevel::blue;
}

// The tests run from most to least severe and the first match wins, so their order matters. Limits
// are strict: a heart rate of 131 is red, 130 is orange. With spo2 95, heart rate 105 and
// temperature 39.0 the orange tests fail, and 39.0 above 38.5 gives yellow. Blue is never
// returned.
TriageAcuityLevel triageAcuityFor(const TriageVitals& v) {
  // A missing reading fails both tests, so it can't raise the level; with no readings at all the
  // result is green. The auto parameter lets one lambda take optional ints and optional doubles.
  const auto below = [](const auto& value, double limit) { return value && *value < limit; };
  const auto above = [](const auto& value, double limit) { return value && *value > limit; };
  if (below(v.spo2, 90) || above(v.heartRate, 130) || below(v.heartRate, 40)) {
    return TriageAcuityLevel::red;
  }
  if (below(v.spo2, 94) || above(v.heartRate, 110) || above(v.temperature, 39.0)) {
    return TriageAcuityLevel::orange;
  }
  if (above(v.temperature, 38.5) || above(v.heartRate, 100) || above(v.respiratoryRate, 21)) {
    return TriageAcuityLevel::yellow;
  }
  return TriageAcuityLevel::green;
}

bool TriageCase::isAdmitted() const {
  return status.toLower() == u"admitted";
}

// `now` is used only as the arrival time of a case whose own can't be read.
TriageCase triageCaseFromJson(const Json& map, const QDateTime& now) {
  if (!map.is_object()) throw FormatError("a triage case is not a map");
  TriageCase c;
  c.id = triageWhole(map, "id").value_or(0);

  const Json& patient = member(map, "patient");
  // In the nested layout "patient" is a map with its own keys; in the flat one "patient" is the id
  // itself and the other details have prefixed keys. Gender and age are read from the nested
  // layout only.
  if (patient.is_object()) {
    c.patientId =
        triageText(patient, "patient_id").value_or(triageText(patient, "id").value_or(QString()));
    c.patientName = triageText(patient, "full_name").value_or(u"Patient"_s);
    c.patientPhone = triageText(patient, "phone").value_or(QString());
    c.gender = triageText(patient, "gender");
    c.age = triageInt(patient, "age");
  } else {
    c.patientId =
        triageText(map, "patient").value_or(triageText(map, "patient_id").value_or(QString()));
    c.patientName = triageText(map, "patient_name").value_or(u"Patient"_s);
    c.patientPhone = triageText(map, "patient_phone").value_or(QString());
  }

  c.level = triageLevelFromText(triageText(map, "triage_level"));
  c.chiefComplaint = triageText(map, "chief_complaint").value_or(QString());
  c.attendingDoctor = triageWhole(map, "attending_doctor");
  const Json& doctorName = triageFirstOf(map, "attending_doctor_name", "doctor_name");
  c.attendingDoctorName = doctorName.is_null() ? u"ER Physician"_s : textFormQ(doctorName);
  c.bloodPressure = triageText(map, "vitals_bp");
  c.heartRate = triageInt(map, "vitals_hr");
  c.temperature = triageReal(map, "vitals_temp");
  c.spo2 = triageInt(map, "vitals_spo2");
  // The key is chosen by being present, not by being readable: an unreadable "vitals_resp_rate"
  // gives none even if "respiratory_rate" holds 18.
  c.respiratoryRate = member(map, "vitals_resp_rate").is_null()
                          ? triageInt(map, "respiratory_rate")
                          : triageInt(map, "vitals_resp_rate");
  c.bloodGlucose = triageReal(map, "vitals_blood_glucose");
  c.gcsScore = triageInt(map, "gcs_score");
  // A calculated score of 0 is present, so it wins over a "news2_score" of 5.
  c.news2 = member(map, "calculated_news2").is_null()
                ? triageInt(map, "news2_score").value_or(0)
                : triageInt(map, "calculated_news2").value_or(0);
  c.status = triageText(map, "status").value_or(u"waiting"_s);

  // Set first, so a missing or unparsable arrival keeps this value.
  c.arrivalTime = now;
  if (const std::optional<QString> arrival = triageText(map, "arrival_time")) {
    QDateTime parsed = QDateTime::fromString(arrival->trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(arrival->trimmed(), Qt::ISODate);
    // At UTC+2 an arrival of "2025-03-07T10:00:00Z" becomes 12:00 local time. Text without an
    // offset is taken as local already.
    if (parsed.isValid()) c.arrivalTime = parsed.toLocalTime();
  }
  // Needs a JSON true; the text "true" or a missing key leaves the flag off.
  c.isOfflineMock = member(map, "_is_offline_mock") == Json(true);
  return c;
}

Json triageCaseToJson(const TriageCase& c) {
  // The patient's id goes out as text under "patient", which sends the reader down its flat
  // branch. The level is written as its colour, so a case read as "emergent" is written as
  // "orange". Arrival goes out in UTC, so reading it back in another time zone gives the same
  // instant.
  Json map{
      {"id", c.id},
      {"patient", toStd(c.patientId)},
      {"patient_name", toStd(c.patientName)},
      {"patient_phone", toStd(c.patientPhone)},
      {"triage_level", toStd(triageLevelWord(c.level))},
      {"chief_complaint", toStd(c.chiefComplaint)},
      {"attending_doctor", c.attendingDoctor ? Json(*c.attendingDoctor) : Json(nullptr)},
      {"attending_doctor_name", toStd(c.attendingDoctorName)},
      {"vitals_bp", c.bloodPressure ? Json(toStd(*c.bloodPressure)) : Json(nullptr)},
      {"vitals_hr", optionalJson(c.heartRate)},
      {"vitals_temp", optionalJson(c.temperature)},
      {"vitals_spo2", optionalJson(c.spo2)},
      {"vitals_resp_rate", optionalJson(c.respiratoryRate)},
      {"vitals_blood_glucose", optionalJson(c.bloodGlucose)},
      {"gcs_score", optionalJson(c.gcsScore)},
      {"calculated_news2", c.news2},
      {"status", toStd(c.status)},
      {"arrival_time", toStd(c.arrivalTime.toUTC().toString(Qt::ISODateWithMs))},
  };
  // Written only when set; the reader takes a missing key as false.
  if (c.isOfflineMock) map["_is_offline_mock"] = true;
  return map;
}

}  // namespace hc
