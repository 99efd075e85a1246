#pragma once
// The vital signs taken for one visit at check-in, as the workspace delivers
// them ("vitals" of the workspace map) and the patient panel shows them.
//
//   const VisitVitals vitals = VisitVitals::fromJson(workspace["vitals"]);
//   pulseLabel->setText(vitals.pulseRate ? QString::number(*vitals.pulseRate) : u"--"_s);
//
// fromJson never fails: each key is read from its value's text form (a JSON
// number and a numeric text read alike), and what cannot be read is absent:
//   - whole numbers (systolic_bp, diastolic_bp, pulse_rate, respiratory_rate,
//     spo2, age_months): decimal digits with an optional sign; a value
//     written with a decimal point (98.0) is not one;
//   - reals (temperature, weight_kg, height_cm, head_circumference_cm, bmi,
//     blood_glucose): any finite decimal number (37 reads 37.0);
//   - appointment_id: a whole number, else 0;
//   - bp: the "bp" text; else, when both pressures are present, their values'
//     text forms joined by "/" (120 and 80 give "120/80", 120.5 and 80
//     "120.5/80"); else absent;
//   - glucose_type, recorded_at, recorded_by: the text form, as recorded.
//
// toJson writes all seventeen keys in this order, null for what is absent:
// "appointment_id", "temperature", "systolic_bp", "diastolic_bp", "bp",
// "pulse_rate", "respiratory_rate", "spo2", "weight_kg", "height_cm",
// "head_circumference_cm", "age_months", "bmi", "blood_glucose",
// "glucose_type", "recorded_at", "recorded_by". Whole numbers are written as
// JSON integers, reals as JSON reals.

#include "core/json.h"

#include <QString>

#include <optional>

namespace hc {

struct VisitVitals {
  qint64 appointmentId = 0;
  std::optional<double> temperature;  // °C
  std::optional<qint64> systolicBp;   // mmHg
  std::optional<qint64> diastolicBp;  // mmHg
  std::optional<QString> bp;          // "120/80"
  std::optional<qint64> pulseRate;    // beats per minute
  std::optional<qint64> respiratoryRate;
  std::optional<qint64> spo2;  // percent
  std::optional<double> weightKg;
  std::optional<double> heightCm;
  std::optional<double> headCircumferenceCm;
  std::optional<qint64> ageMonths;
  std::optional<double> bmi;           // kg/m²
  std::optional<double> bloodGlucose;  // mg/dL
  std::optional<QString> glucoseType;
  std::optional<QString> recordedAt;
  std::optional<QString> recordedBy;

  static VisitVitals fromJson(const Json& source);
  Json toJson() const;

  bool operator==(const VisitVitals&) const = default;
};

}  // namespace hc
