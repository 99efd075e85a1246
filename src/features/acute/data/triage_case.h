#pragma once
// The emergency room's records: acuity levels, board tabs and triage cases.
//
// A case reads from a server reply or the board's cache and never fails for
// a map: every value is first taken as its text form, whole numbers are read
// from that text as decimal integers and reals as decimal numbers, and a text
// that does not read gives the field's default (so a heart rate sent as 80.0
// is no heart rate). Written, a case is a map with the 18 keys below in this
// order, plus "_is_offline_mock": true for a case made on this device and not
// yet replaced by the server's:
//
//   key                      field              missing or unreadable
//   "id"                     id                 0
//   "patient"                patientId          ""  (see triageCaseFromJson)
//   "patient_name"           patientName        "Patient"
//   "patient_phone"          patientPhone       ""
//   "triage_level"           level              blue (triageLevelFromText)
//   "chief_complaint"        chiefComplaint     ""
//   "attending_doctor"       attendingDoctor    none
//   "attending_doctor_name"  attendingDoctorName "doctor_name", else "ER Physician"
//   "vitals_bp"              bloodPressure      none (text as typed, "120/80")
//   "vitals_hr"              heartRate          none
//   "vitals_temp"            temperature        none (real)
//   "vitals_spo2"            spo2               none
//   "vitals_resp_rate"       respiratoryRate    "respiratory_rate", else none
//   "vitals_blood_glucose"   bloodGlucose       none (real)
//   "gcs_score"              gcsScore           none (shown as "--")
//   "calculated_news2"       news2              "news2_score", else 0
//   "status"                 status             "waiting"
//   "arrival_time"           arrivalTime        the time of reading (ISO-8601,
//                                               kept in local time)

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace hc {

// The most urgent first; the order ranks the board. The word of a value is
// its name ("red" ...); the board labels it "P" + its position from 1.
enum class TriageAcuityLevel { red, orange, yellow, green, blue };

inline constexpr TriageAcuityLevel kTriageLevels[] = {
    TriageAcuityLevel::red, TriageAcuityLevel::orange, TriageAcuityLevel::yellow,
    TriageAcuityLevel::green, TriageAcuityLevel::blue};

QString triageLevelWord(TriageAcuityLevel level);
// 1 for red ... 5 for blue.
int triageLevelPosition(TriageAcuityLevel level);
// Trimmed and lower-cased, compared whole: "red", "resuscitation",
// "level_1" -> red; "orange", "emergent", "level_2" -> orange; "yellow",
// "urgent", "level_3" -> yellow; "green", "standard", "level_4" -> green;
// anything else, none included -> blue.
TriageAcuityLevel triageLevelFromText(const std::optional<QString>& text);

// The board's tabs: every case not admitted, only admitted ones, all.
enum class ERFilterTab { activeWaiting, admittedToIpd, all };

// The vital signs the acuity rule reads; a sign that is none takes part in
// no test.
struct TriageVitals {
  std::optional<int> heartRate{};
  std::optional<int> respiratoryRate{};
  std::optional<int> spo2{};
  std::optional<double> temperature{};
};

// The first rule that holds, all comparisons strict: red when SpO2 < 90 or
// heart rate > 130 or < 40; orange when SpO2 < 94, heart rate > 110 or
// temperature > 39.0; yellow when temperature > 38.5, heart rate > 100 or
// respiratory rate > 21; green otherwise (never blue).
TriageAcuityLevel triageAcuityFor(const TriageVitals& vitals);

struct TriageCase {
  qint64 id = 0;
  QString patientId;
  QString patientName = QStringLiteral("Patient");
  QString patientPhone;
  TriageAcuityLevel level = TriageAcuityLevel::blue;
  QString chiefComplaint;
  std::optional<qint64> attendingDoctor;
  QString attendingDoctorName = QStringLiteral("ER Physician");
  std::optional<QString> bloodPressure;
  std::optional<int> heartRate;
  std::optional<double> temperature;
  std::optional<int> spo2;
  std::optional<int> respiratoryRate;
  std::optional<double> bloodGlucose;
  std::optional<int> gcsScore;
  int news2 = 0;
  QString status = QStringLiteral("waiting");
  QDateTime arrivalTime;  // local time
  // Only from a nested patient map; never written.
  std::optional<QString> gender;
  std::optional<int> age;
  // Made on this device and not yet replaced by a load.
  bool isOfflineMock = false;

  // The status, lower-cased, is "admitted".
  bool isAdmitted() const;

  bool operator==(const TriageCase&) const = default;
};

// Reads a case from a map (see above); `now` stands in for a missing or
// unreadable arrival time. Throws FormatError only when `map` is not a map.
TriageCase triageCaseFromJson(const Json& map, const QDateTime& now);
Json triageCaseToJson(const TriageCase& triageCase);

}  // namespace hc
