// The practice's records read from any JSON the server, the caches or the
// local hub hand over: queue rows, day totals and referrals.

#include "features/practice/data/doctor_day_stats.h"
#include "features/practice/data/queue_entry.h"
#include "features/practice/data/referral_row.h"

#include <gtest/gtest.h>

#include <ctime>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Sets the process time zone for one test.
class ScopedTimeZone {
 public:
  // Both members are filled before the body overwrites TZ, so they hold the earlier state. tzset
  // makes the C library take up the new value.
  explicit ScopedTimeZone(const char* zone)
      : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  // A variable that was not set is removed, not set to empty, because an empty TZ is a setting of
  // its own and would not bring back the system's zone. tzset comes last so that it reads the
  // restored state.
  ~ScopedTimeZone() {
    if (had_) {
      qputenv("TZ", old_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }

 private:
  QByteArray old_;
  // Needed beside the old value because qgetenv gives an empty array both for an unset and for an
  // empty variable.
  bool had_;
};

// Each case pairs a JSON row with a check on the entry read from it. A value that cannot be read
// as its field's type falls back to the default or to no value; it does not fail the row.
TEST(QueueEntryFromJson, ReadsEachFieldByTheTextFormRule) {
  struct Case {
    const char* name;
    const char* row;
    std::function<void(const QueueEntry&)> check;
  };
  const std::vector<Case> cases{
      {"an empty row takes every default", "{}",
       [](const QueueEntry& e) {
         // Comparing whole entries also covers the fields not named below. A row without a patient
         // gets the placeholder with an empty id, so that has to be set on the expected entry by
         // hand.
         QueueEntry expected;
         expected.patient = placeholderQueuePatient(QString());
         EXPECT_EQ(e, expected);
         EXPECT_EQ(e.patient.fullName, u"Unknown Patient"_s);
         EXPECT_EQ(e.doctorName, u"Doctor"_s);
         EXPECT_EQ(e.timeSlot, u"--:--"_s);
         EXPECT_EQ(e.status, u"scheduled"_s);
       }},
      {"numbers given as texts count, fractions do not",
       R"({"id": "12", "queue_number": 3.0, "appointment_id": 40})",
       [](const QueueEntry& e) {
         EXPECT_EQ(e.id, 12);
         // 3.0 is a fraction by its form, although its value is whole, so the field keeps its
         // default 0 and does not become 3.
         EXPECT_EQ(e.queueNumber, 0);
         EXPECT_EQ(e.appointmentId, 40);
       }},
      {"no appointment_id takes the id", R"({"id": 7})",
       [](const QueueEntry& e) { EXPECT_EQ(e.appointmentId, 7); }},
      {"a local booking's UUID appointment_id takes the id",
       R"({"id": 1767000000, "appointment_id": "9b1d2c3e-0000-4000-8000-000000000001"})",
       [](const QueueEntry& e) { EXPECT_EQ(e.appointmentId, 1767000000); }},
      {"is_paid: only true and the exact text true", R"({"is_paid": "true"})",
       [](const QueueEntry& e) { EXPECT_TRUE(e.isPaid); }},
      {"is_paid 1 is not paid", R"({"is_paid": 1})",
       [](const QueueEntry& e) { EXPECT_FALSE(e.isPaid); }},
      {"is_paid TRUE is not paid", R"({"is_paid": "TRUE"})",
       [](const QueueEntry& e) { EXPECT_FALSE(e.isPaid); }},
      {"a bare patient number becomes a placeholder", R"({"patient": 42})",
       [](const QueueEntry& e) {
         // The number is kept as the patient's id in text form, 42 as "42", while the other
         // details take placeholder values and the age stays without a value.
         EXPECT_EQ(e.patient.patientId, u"42"_s);
         EXPECT_EQ(e.patient.fullName, u"Unknown Patient"_s);
         EXPECT_EQ(e.patient.gender, u"U"_s);
         EXPECT_EQ(e.patient.phone, u"N/A"_s);
         EXPECT_FALSE(e.patient.age.has_value());
       }},
      {"a patient map is read as a patient",
       R"({"patient": {"id": 9, "full_name": "Huda Saleh", "allergies": "Penicillin"}})",
       [](const QueueEntry& e) {
         // The id may come as a number under "id"; it is held as text, so 9 reads as "9".
         EXPECT_EQ(e.patient.patientId, u"9"_s);
         EXPECT_EQ(e.patient.fullName, u"Huda Saleh"_s);
         EXPECT_EQ(e.patient.allergies, u"Penicillin"_s);
       }},
      {"whole-number vitals refuse fractions, real vitals take whole numbers",
       R"({"vitals_systolic_bp": "120.0", "vitals_diastolic_bp": 80, "vitals_pulse_rate": "",
           "vitals_spo2": "97", "vitals_temperature": 37, "vitals_weight_kg": "71.5",
           "vitals_blood_glucose": "high", "vitals_head_circumference_cm": null})",
       [](const QueueEntry& e) {
         // "120.0" is not taken as 120: a whole-number vital refuses it and has no value. Empty
         // text, a word and null also give no value, never 0, which would look like a measurement.
         EXPECT_EQ(e.vitalsSystolicBp, std::nullopt);
         EXPECT_EQ(e.vitalsDiastolicBp, 80);
         EXPECT_EQ(e.vitalsPulseRate, std::nullopt);
         EXPECT_EQ(e.vitalsSpo2, 97);
         // A real-number vital accepts the whole number 37 as 37.0, and the text "71.5" as 71.5.
         EXPECT_EQ(e.vitalsTemperature, 37.0);
         EXPECT_EQ(e.vitalsWeightKg, 71.5);
         EXPECT_EQ(e.vitalsBloodGlucose, std::nullopt);
         EXPECT_EQ(e.vitalsHeadCircumferenceCm, std::nullopt);
       }},
      {"a check-in time that is no date-time stays as it came", R"({"check_in_time": "soon"})",
       [](const QueueEntry& e) { EXPECT_EQ(e.checkInTime, u"soon"_s); }},
      {"an empty check-in time stays empty", R"({"check_in_time": ""})",
       [](const QueueEntry& e) { EXPECT_EQ(e.checkInTime, QString()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry is read inside the loop, under the trace, so a failure names its case.
    c.check(queueEntryFromJson(parseJson(c.row)));
  }
}

TEST(QueueEntryFromJson, CheckInTimeIsTheLocalClockTime) {
  // Fixes the zone at three hours ahead of UTC without daylight saving, so the expected times do
  // not depend on the machine. It must be in force before the rows are read and lasts to the end
  // of the test.
  ScopedTimeZone aden("Asia/Aden");
  EXPECT_EQ(
      queueEntryFromJson(parseJson(R"({"check_in_time": "2025-03-01T08:05:00Z"})")).checkInTime,
      u"11:05"_s);
  // 23:30 plus three hours is 02:30 on the next day; only the clock time is kept, so the change of
  // date does not show. The fraction of a second does not stop the time from being read.
  EXPECT_EQ(
      queueEntryFromJson(parseJson(R"({"check_in_time": "2025-03-01T23:30:00.123456+00:00"})"))
          .checkInTime,
      u"02:30"_s);
  // Without an offset the time is already local.
  EXPECT_EQ(
      queueEntryFromJson(parseJson(R"({"check_in_time": "2025-03-01T08:05:00"})")).checkInTime,
      u"08:05"_s);
}

TEST(QueueEntryFromJson, AnyRowReadsWithoutFailing) {
  // The first three are not objects at all; the others are objects with values of the wrong type,
  // such as a list for the patient or a map for the id.
  for (const char* row : {"null", "[1, 2]", "\"text\"", R"({"patient": [1], "status": 5})",
                          R"({"id": {"x": 1}, "time_slot": null, "doctor_name": 3})"}) {
    SCOPED_TRACE(row);
    EXPECT_NO_THROW(queueEntryFromJson(parseJson(row)));
  }
  // A number in a text field is not replaced by the default: status 5 becomes "5", not
  // "scheduled".
  const QueueEntry odd = queueEntryFromJson(parseJson(R"({"status": 5, "doctor_name": 3})"));
  EXPECT_EQ(odd.status, u"5"_s);
  EXPECT_EQ(odd.doctorName, u"3"_s);
}

TEST(QueueEntryToJson, WritesTheSeventeenKeysAndReadsBackTheSameEntry) {
  // The check-in time is already a bare clock time, which is no date-time and so stays as it is.
  // Only two vitals are given, which leaves the others to be written without a value.
  const QueueEntry entry = queueEntryFromJson(parseJson(
      R"({"id": 5, "queue_number": 2, "check_in_time": "10:15", "is_paid": true,
          "patient": {"patient_id": "P-1", "full_name": "Ali Omar", "phone": "777"},
          "doctor_name": "Sara", "time_slot": "10:30", "appointment_id": 55,
          "status": "waiting", "vitals_systolic_bp": 130, "vitals_temperature": 38.2})"));
  const Json written = queueEntryToJson(entry);
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  // The vectors are compared in order, so this fixes the order of the keys as well as their names.
  // A key added, dropped or moved in queueEntryToJson has to be changed here too.
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "id", "queue_number", "check_in_time", "is_paid", "patient", "doctor_name",
                "time_slot", "appointment_id", "status", "vitals_temperature", "vitals_systolic_bp",
                "vitals_diastolic_bp", "vitals_pulse_rate", "vitals_spo2", "vitals_weight_kg",
                "vitals_blood_glucose", "vitals_head_circumference_cm"}));
  // A vital without a value keeps its key and is written as null, which reads back as no value, so
  // the comparison below can hold.
  EXPECT_TRUE(written["vitals_pulse_rate"].is_null());
  EXPECT_EQ(queueEntryFromJson(written), entry);
}

TEST(DoctorDayStatsFromJson, CountsAreWholeNumbersAndRevenueIsAnyNumber) {
  struct Case {
    const char* totals;
    DoctorDayStats expected;
  };
  // The expected values stand in the order total, completed, pending, revenue, pending referrals.
  // Counts take 7 and "2" but turn "3.0" and 7.0 into 0; revenue takes 1500, "1500" and 250.75,
  // while "12,000" gives 0.0 because of its comma. A list in place of an object gives the defaults
  // throughout.
  const std::vector<Case> cases{
      {R"({"total_for_day": 7, "completed_count": "2", "pending_count": 5,
           "total_revenue": 1500, "pending_referrals_count": "1"})",
       {7, 2, 5, 1500.0, 1}},
      {R"({"total_for_day": "3.0", "completed_count": 7.0, "total_revenue": "1500"})",
       {0, 0, 0, 1500.0, 0}},
      {R"({"total_revenue": "12,000", "pending_count": "many"})", {0, 0, 0, 0.0, 0}},
      {R"({"total_revenue": 250.75})", {0, 0, 0, 250.75, 0}},
      {"[]", {}},
  };
  for (const Case& c : cases) {
    // The cases carry no name, so the JSON itself identifies the one that failed.
    SCOPED_TRACE(c.totals);
    EXPECT_EQ(doctorDayStatsFromJson(parseJson(c.totals)), c.expected);
  }
}

TEST(ReferralRowFromJson, DefaultsAndTextForms) {
  EXPECT_EQ(referralRowFromJson(Json::object()), ReferralRow{});
  const ReferralRow row = referralRowFromJson(parseJson(
      R"({"id": "14", "patient_name": "Mona", "referring_doctor_name": null, "urgency": "URGENT",
          "status": "Completed", "target_specialty": "cardiology", "created_at": "2026-01-14"})"));
  EXPECT_EQ(row.id, 14);
  EXPECT_EQ(row.patientName, u"Mona"_s);
  // A null name and a missing one both take the default: the referring doctor is null in this row,
  // and the target doctor's name is not there at all.
  EXPECT_EQ(row.referringDoctorName, u"Doctor"_s);
  EXPECT_EQ(row.targetDoctorName, u"Specialist"_s);
  // Both checks depend on letter case: "URGENT" does not count as urgent, nor "Completed" as
  // completed.
  EXPECT_FALSE(row.isUrgent());
  EXPECT_FALSE(row.isCompleted());
  EXPECT_EQ(row.createdAt, u"2026-01-14"_s);
  // A fractional id is not cut down to 2; it falls back to 0, whereas the text "14" above is read
  // as 14.
  EXPECT_EQ(referralRowFromJson(parseJson(R"({"id": 2.5})")).id, 0);
}

}  // namespace
}  // namespace hc
