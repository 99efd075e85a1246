// The consultation record and vitals readers and writers, and the
// workspace state's copy rules.

#include "features/clinical/data/clinical_record.h"
#include "features/clinical/data/visit_vitals.h"
#include "features/clinical/state/clinical_workspace_state.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Lets a case hold its input as a raw string literal and still compare against parsed values, as
// the list checks do.
Json json(const char* text) {
  return parseJson(text);
}

// --- ClinicalRecord ---------------------------------------------------------------

TEST(ClinicalRecordTest, FieldsComeFromTheFirstPresentKey) {
  // One row per rule: the name labels a failure, the source is parsed afresh, and check sees only
  // the record built from it. A new rule needs a new row, not a change to the loop.
  struct Case {
    const char* name;
    const char* source;
    std::function<void(const ClinicalRecord&)> check;
  };
  const std::vector<Case> cases{
      {"a source without record is its own record map", R"({"id": 5, "hpi": "cough for 3 days"})",
       [](const ClinicalRecord& r) {
         // With no "record" key, both fields are read straight from the top level. The short key
         // "hpi" fills the same field that toJson writes as "history_of_present_illness".
         EXPECT_EQ(r.id, 5);
         EXPECT_EQ(r.historyOfPresentIllness, u"cough for 3 days"_s);
       }},
      {"the record map wins over the top level, even with an empty text",
       R"({"record": {"id": 9, "primary_diagnosis": ""}, "id": 4,
           "primary_diagnosis": "Flu", "examination": "clear chest"})",
       [](const ClinicalRecord& r) {
         EXPECT_EQ(r.id, 9);
         // Presence decides, not content: the empty diagnosis in the record map is a found value,
         // so "Flu" at the top level is never reached.
         EXPECT_EQ(r.primaryDiagnosis, u""_s);
         // The record map lacks this key, so the search goes on to the top level. "examination" is
         // another accepted spelling of "general_examination".
         EXPECT_EQ(r.generalExamination, u"clear chest"_s);
       }},
      {"an empty name in the record stops the search and reads Patient",
       R"({"record": {"patient_name": ""}, "patient": {"full_name": "Mona"}})",
       [](const ClinicalRecord& r) { EXPECT_EQ(r.patientName, u"Patient"_s); }},
      {"the patient map of the record serves when the source has none",
       R"({"record": {"patient": {"name": "Ali", "phone": "777", "allergies": "Penicillin",
                                  "chronic_conditions": "Asthma"}}})",
       [](const ClinicalRecord& r) {
         // These are the short keys of a patient map ("name", "phone", "chronic_conditions"), not
         // the "patient_" keys that the flat map form uses.
         EXPECT_EQ(r.patientName, u"Ali"_s);
         EXPECT_EQ(r.patientPhone, u"777"_s);
         EXPECT_EQ(r.patientAllergies, u"Penicillin"_s);
         EXPECT_EQ(r.patientChronic, u"Asthma"_s);
       }},
      {"texts come from numbers in their text form",
       R"({"icd_10_code": 12, "treatment_notes": 1.5, "patient_phone": 777100200})",
       [](const ClinicalRecord& r) {
         EXPECT_EQ(r.icd10Code, u"12"_s);
         EXPECT_EQ(r.treatmentNotes, u"1.5"_s);
         // A large whole number must keep its plain digits, with no exponent or grouping, or a
         // phone number sent as a number would be spoiled.
         EXPECT_EQ(r.patientPhone, u"777100200"_s);
       }},
      {"only the true value decides surgery",
       R"({"record": {"surgery_decision": "true"}, "surgery_decision": 1})",
       [](const ClinicalRecord& r) { EXPECT_FALSE(r.surgeryDecision); }},
      {"a true at the top level decides surgery when the record says false",
       R"({"record": {"surgery_decision": false}, "surgery_decision": true})",
       [](const ClinicalRecord& r) { EXPECT_TRUE(r.surgeryDecision); }},
      {"ids drop their fraction; a null is absent",
       R"({"record": {"id": 7.9, "appointment_id": null}, "appointment_id": 31})",
       [](const ClinicalRecord& r) {
         // 7.9 becomes 7 by truncation; rounding would give 8.
         EXPECT_EQ(r.id, 7);
         // Unlike an empty text, a null does not end the search, so the appointment id falls
         // through to the top level and gives 31.
         EXPECT_EQ(r.appointmentId, 31);
       }},
      {"lists are looked up at the top level first",
       R"({"record": {"prescriptions": [{"id": 1}], "lab_orders": [{"id": 2}]},
           "prescriptions": [{"id": 3}]})",
       [](const ClinicalRecord& r) {
         // The two lists are not merged: the top-level list replaces the record's, so only id 3
         // remains and id 1 is gone.
         EXPECT_EQ(r.prescriptions, std::vector<Json>{json(R"({"id": 3})")});
         // This is the opposite order from the single fields, but the fallback still works: with
         // no top-level "lab_orders", the record's list is used.
         EXPECT_EQ(r.labOrders, std::vector<Json>{json(R"({"id": 2})")});
         EXPECT_TRUE(r.radiologyOrders.empty());
       }},
      {"nothing present gives the defaults", R"({})",
       [](const ClinicalRecord& r) { EXPECT_EQ(r, ClinicalRecord{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(ClinicalRecord::fromJson(json(c.source)));
  }
}

TEST(ClinicalRecordTest, IdsThatAreNotNumbersAndListsThatAreNotListsFail) {
  // Ids and lists are strict where texts are lenient: the quoted "12" is refused here, although a
  // number is accepted for a text field. Both the record map and the top level are covered.
  for (const char* source :
       {R"({"id": "12"})", R"({"record": {"appointment_id": "7"}})", R"({"id": true})",
        R"({"lab_orders": {"id": 1}})", R"({"record": {"radiology_orders": "none"}})"}) {
    SCOPED_TRACE(source);
    EXPECT_THROW(ClinicalRecord::fromJson(json(source)), FormatError);
  }
}

TEST(ClinicalRecordTest, TheMapFormWritesFifteenKeysInOrderAndReadsBack) {
  const ClinicalRecord empty;
  // Comparing the whole dump fixes key names, key order and the kind of each default. Unset
  // clinical texts are null, while the patient's phone, allergies and chronic conditions are empty
  // texts and the name is "Patient".
  EXPECT_EQ(dumpCompact(empty.toJson()),
            R"({"id":0,"history_of_present_illness":null,"general_examination":null,)"
            R"("treatment_notes":null,"primary_diagnosis":null,"icd_10_code":null,)"
            R"("surgery_decision":false,"patient_name":"Patient","patient_phone":"",)"
            R"("patient_allergies":"","patient_chronic":"","appointment_id":null,)"
            R"("prescriptions":[],"lab_orders":[],"radiology_orders":[]})");

  ClinicalRecord full;
  full.id = 14;
  full.historyOfPresentIllness.emplace(u"حمى منذ يومين"_s);  // emplace: GCC 12 warns on assigning
  full.primaryDiagnosis = u"Pharyngitis"_s;
  full.icd10Code = u"J02.9"_s;
  full.surgeryDecision = true;
  full.patientName = u"أحمد صالح"_s;
  full.patientAllergies = u"Penicillin"_s;
  full.appointmentId = 502;
  full.prescriptions = {json(R"({"name": "Amoxicillin", "dose": 500})")};
  // The written form is flat, without a record map, so this also proves that fromJson accepts
  // every key toJson writes for the fields set above. The fields left unset go out as null and
  // must come back unset.
  EXPECT_EQ(ClinicalRecord::fromJson(full.toJson()), full);
}

// --- VisitVitals ------------------------------------------------------------------

TEST(VisitVitalsTest, ValuesAreReadFromTheirTextForm) {
  struct Case {
    const char* name;
    const char* source;
    std::function<void(const VisitVitals&)> check;
  };
  const std::vector<Case> cases{
      {"a whole number written with a point is none; a numeric text counts",
       R"({"spo2": 98.0, "pulse_rate": "72", "respiratory_rate": " 18 ", "age_months": "-3"})",
       [](const VisitVitals& v) {
         // The text form of 98.0 is "98.0", which is not a whole number, so the reading is dropped
         // instead of being cut to 98.
         EXPECT_EQ(v.spo2, std::nullopt);
         EXPECT_EQ(v.pulseRate, 72);
         // Spaces around the digits are ignored.
         EXPECT_EQ(v.respiratoryRate, 18);
         // The sign is kept: the reader does not reject a negative age.
         EXPECT_EQ(v.ageMonths, -3);
       }},
      {"reals read from integers and texts",
       R"({"temperature": 37, "weight_kg": "64.5", "bmi": "tall", "blood_glucose": "1e2"})",
       [](const VisitVitals& v) {
         EXPECT_EQ(v.temperature, 37.0);
         EXPECT_EQ(v.weightKg, 64.5);
         EXPECT_EQ(v.bmi, std::nullopt);
         // Exponent notation counts as a real: "1e2" is 1 × 10² = 100.
         EXPECT_EQ(v.bloodGlucose, 100.0);
       }},
      {"unreadable values are none, never zero",
       R"({"systolic_bp": "", "diastolic_bp": "high", "height_cm": "NaN", "spo2": [98]})",
       [](const VisitVitals& v) {
         EXPECT_EQ(v.systolicBp, std::nullopt);
         EXPECT_EQ(v.diastolicBp, std::nullopt);
         // Many number parsers accept "NaN", so it needs its own case. A NaN is unequal even to
         // itself and would upset later comparisons.
         EXPECT_EQ(v.heightCm, std::nullopt);
         // A list in place of a number gives none and does not throw, unlike a wrongly typed id in
         // ClinicalRecord.
         EXPECT_EQ(v.spo2, std::nullopt);
       }},
      {"bp joins both pressures as given", R"({"systolic_bp": 120, "diastolic_bp": 80})",
       [](const VisitVitals& v) { EXPECT_EQ(v.bp, u"120/80"_s); }},
      {"bp keeps a fraction of the raw value though the pressure is none",
       R"({"systolic_bp": 120.5, "diastolic_bp": 80})",
       [](const VisitVitals& v) {
         // The joined text is built from the raw values, not from the parsed pressures; otherwise
         // the unreadable 120.5 would leave no bp at all.
         EXPECT_EQ(v.bp, u"120.5/80"_s);
         EXPECT_EQ(v.systolicBp, std::nullopt);
       }},
      {"a given bp wins over the pressures", R"({"bp": "130/85", "systolic_bp": 120})",
       [](const VisitVitals& v) {
         // The given text is kept as it is, even though its 130 disagrees with the systolic value
         // of 120, which is still read on its own.
         EXPECT_EQ(v.bp, u"130/85"_s);
         EXPECT_EQ(v.systolicBp, 120);
       }},
      {"one pressure alone gives no bp", R"({"systolic_bp": 120, "diastolic_bp": null})",
       [](const VisitVitals& v) { EXPECT_EQ(v.bp, std::nullopt); }},
      {"appointment id: a whole number, else 0",
       R"({"appointment_id": "41", "recorded_by": 7, "glucose_type": "fasting"})",
       [](const VisitVitals& v) {
         // A numeric text is accepted here, whereas ClinicalRecord throws for an appointment id
         // sent as text.
         EXPECT_EQ(v.appointmentId, 41);
         EXPECT_EQ(v.recordedBy, u"7"_s);
         EXPECT_EQ(v.glucoseType, u"fasting"_s);
       }},
      {"an appointment id written with a point is 0", R"({"appointment_id": 41.0})",
       [](const VisitVitals& v) { EXPECT_EQ(v.appointmentId, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(VisitVitals::fromJson(json(c.source)));
  }
}

TEST(VisitVitalsTest, TheMapFormWritesSeventeenKeysInOrder) {
  // An empty object shows every default at once: the appointment id is 0 and all the other keys
  // are written as null, not left out.
  EXPECT_EQ(dumpCompact(VisitVitals::fromJson(Json::object()).toJson()),
            R"({"appointment_id":0,"temperature":null,"systolic_bp":null,"diastolic_bp":null,)"
            R"("bp":null,"pulse_rate":null,"respiratory_rate":null,"spo2":null,)"
            R"("weight_kg":null,"height_cm":null,"head_circumference_cm":null,)"
            R"("age_months":null,"bmi":null,"blood_glucose":null,"glucose_type":null,)"
            R"("recorded_at":null,"recorded_by":null})");

  // The input mixes forms on purpose: an integer temperature, a systolic pressure as text, and no
  // "bp" key.
  const Json taken = json(R"({"appointment_id": 502, "temperature": 37, "systolic_bp": "135",
                              "diastolic_bp": 88, "pulse_rate": 90, "spo2": 96,
                              "weight_kg": 64.5, "recorded_at": "2026-01-15T09:10:00Z"})");
  const Json written = VisitVitals::fromJson(taken).toJson();
  // The integer 37 was stored as a real, so it is written with a point.
  EXPECT_EQ(dumpCompact(written["temperature"]), "37.0");
  // The text "135" leaves as a bare number; a value still held as text would dump with quotes.
  EXPECT_EQ(dumpCompact(written["systolic_bp"]), "135");
  EXPECT_EQ(written["bp"], "135/88");
  // On the second read "bp" is present and taken as given, yet it must match the one joined on the
  // first read. Whole numbers must also be written without a point, since 96.0 would read back as
  // none.
  EXPECT_EQ(VisitVitals::fromJson(written), VisitVitals::fromJson(taken));
}

// --- ClinicalWorkspaceState.copyWith -----------------------------------------------

TEST(ClinicalWorkspaceStateTest, CopyRules) {
  // Each field that a case expects to be kept starts with a value of its own, so keeping it can be
  // told from resetting it. The checks capture this object by reference and compare against it.
  ClinicalWorkspaceState start;
  start.record = json(R"({"id": 1})");
  start.vitals = VisitVitals::fromJson(json(R"({"pulse_rate": 72})"));
  start.errorMessage = u"old error"_s;
  start.successMessage = u"old success"_s;
  start.prescriptions = {json(R"({"id": 3})")};

  struct Case {
    const char* name;
    ClinicalWorkspaceState::Changes changes;
    std::function<void(const ClinicalWorkspaceState&)> check;
  };
  const std::vector<Case> cases{
      {"nothing given keeps everything", {}, [&](const auto& s) { EXPECT_EQ(s, start); }},
      {"none and a JSON null keep the current values",
       {.record = Json(nullptr), .vitals = std::nullopt},
       [&](const auto& s) {
         // A JSON null counts as not given, so copyWith cannot be used to empty the record.
         EXPECT_EQ(s.record, start.record);
         EXPECT_EQ(s.vitals, start.vitals);
       }},
      {"a new error with clearError leaves none",
       {.errorMessage = u"new"_s, .clearError = true},
       [&](const auto& s) {
         // The clear flag beats a text given in the same call: neither "new" nor "old error"
         // survives.
         EXPECT_EQ(s.errorMessage, std::nullopt);
         EXPECT_EQ(s.successMessage, u"old success"_s);
       }},
      {"clearSuccess alone drops the success text only",
       {.clearSuccess = true},
       [&](const auto& s) {
         EXPECT_EQ(s.successMessage, std::nullopt);
         EXPECT_EQ(s.errorMessage, u"old error"_s);
       }},
      {"given values replace, empty lists included",
       {.isSaving = true, .record = json(R"({"id": 2})"), .prescriptions = std::vector<Json>{}},
       [&](const auto& s) {
         EXPECT_TRUE(s.isSaving);
         EXPECT_EQ(s.record, json(R"({"id": 2})"));
         // An empty list is still a given value, distinct from an absent one, so the prescription
         // with id 3 is removed.
         EXPECT_TRUE(s.prescriptions.empty());
         EXPECT_EQ(s.vitals, start.vitals);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case copies from the same start, so the cases do not build on one another.
    c.check(start.copyWith(c.changes));
  }
}

}  // namespace
}  // namespace hc
