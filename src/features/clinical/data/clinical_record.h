#pragma once
// The typed summary of one consultation record: what the workspace screen,
// its tabs and dialogs read of a visit's record (diagnosis, notes, the
// patient's name and alerts, the first three item lists).
//
//   const ClinicalRecord record = ClinicalRecord::fromJson(workspaceMap);
//   titleLabel->setText(record.patientName);
//
// fromJson reads a record map, a workspace map ({"record": ..., "patient":
// ..., lists}) or a record that carries its own "patient" map:
//   - R, the record: the source's "record" when that is a map, else the
//     source itself; P, the patient: the source's "patient" map, else R's,
//     else none.
//   - Each field takes the first of its keys whose value is present (not
//     null), even an empty text: id and the texts look in R first, then in
//     the source ("hpi" and "examination" are the source's short forms);
//     the patient's name, phone, allergies and chronic conditions in R, then
//     P ("full_name"/"name", "phone", "allergies", "chronic_conditions"),
//     then the source; the three lists in the source first, then in R.
//   - A text is the value's text form (a number 12 reads "12"). A patient
//     name that comes out empty is "Patient". surgery_decision is true only
//     for the JSON true (the text "true" is not).
//   - id and appointment_id are JSON numbers (a fraction is dropped); any
//     other value there, or a list key holding something else than a list,
//     throws FormatError.
//
// toJson writes the fifteen keys, in this order, with null for what is
// absent: "id", "history_of_present_illness", "general_examination",
// "treatment_notes", "primary_diagnosis", "icd_10_code", "surgery_decision",
// "patient_name", "patient_phone", "patient_allergies", "patient_chronic",
// "appointment_id", "prescriptions", "lab_orders", "radiology_orders".

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct ClinicalRecord {
  qint64 id = 0;  // 0 when the source has none
  std::optional<QString> historyOfPresentIllness;
  std::optional<QString> generalExamination;
  std::optional<QString> treatmentNotes;
  std::optional<QString> primaryDiagnosis;
  std::optional<QString> icd10Code;
  bool surgeryDecision = false;
  QString patientName = QStringLiteral("Patient");
  QString patientPhone;
  QString patientAllergies;
  QString patientChronic;
  std::optional<qint64> appointmentId;
  std::vector<Json> prescriptions;  // item maps as the server gives them
  std::vector<Json> labOrders;
  std::vector<Json> radiologyOrders;

  static ClinicalRecord fromJson(const Json& source);
  Json toJson() const;

  bool operator==(const ClinicalRecord&) const = default;
};

}  // namespace hc
