#pragma once
// The demo facility's six patients, one set of facts for every area that
// shows them (the doctor's day and dossiers, the consultation workspace, the
// facility's patient list that admissions search): each has one sex, one
// age and a date of birth that gives that age today.

#include "dev_server.h"

#include <QDate>

#include <string>
#include <string_view>
#include <vector>

namespace hc::devserver {

struct DemoPatientFacts {
  const char* id;
  const char* name;
  const char* sex;  // "M" or "F"
  int age;
  const char* phone;
  const char* allergies;
  const char* chronic;
};

inline const std::vector<DemoPatientFacts>& demoPatientFacts() {
  static const std::vector<DemoPatientFacts> patients{
      {"demo-patient-1", "أحمد صالح", "M", 46, "777100200", "", ""},
      {"demo-patient-2", "Mona Hassan", "F", 31, "777300400", "Penicillin", "Hypertension"},
      {"demo-patient-3", "Khaled Yahya", "M", 52, "733555666", "", ""},
      {"demo-patient-4", "Huda Saleh", "F", 27, "711222333", "Sulfa drugs", ""},
      {"demo-patient-5", "سعيد علي", "M", 63, "770987654", "", "Diabetes"},
      {"demo-patient-6", "Amal Nasser", "F", 38, "777888999", "", ""},
  };
  return patients;
}

// The facts of `id`; the first patient's for an id the demo does not know.
inline const DemoPatientFacts& demoPatient(std::string_view id) {
  for (const DemoPatientFacts& patient : demoPatientFacts()) {
    if (id == patient.id) return patient;
  }
  return demoPatientFacts().front();
}

// A date of birth that makes the patient `age` today: the birthday was
// forty days ago.
inline std::string demoBirthDate(const DemoPatientFacts& patient) {
  return QDate::currentDate()
      .addDays(-40)
      .addYears(-patient.age)
      .toString(Qt::ISODate)
      .toStdString();
}

// The sex as the records that spell it out write it.
inline const char* demoSexWord(const DemoPatientFacts& patient) {
  return std::string_view(patient.sex) == "F" ? "Female" : "Male";
}

// The patient as the facility's records list it.
inline ServerJson demoPatientRecord(const DemoPatientFacts& patient) {
  return {{"id", patient.id},
          {"patient_id", patient.id},
          {"full_name", patient.name},
          {"phone", patient.phone},
          {"gender", patient.sex},
          {"age", patient.age},
          {"date_of_birth", demoBirthDate(patient)},
          {"allergies", patient.allergies},
          {"chronic_conditions", patient.chronic},
          {"special_notes", ""}};
}

}  // namespace hc::devserver
