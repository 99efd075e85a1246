/*
 * Reads the vital signs of a visit from JSON into optionals and writes them back under the same
 * keys. Each field goes through one of three readers, for text, whole numbers or reals, and an
 * unreadable value becomes an empty optional instead of an error. On the way out one template
 * turns every optional into its value or null, so the set of keys does not depend on what was
 * measured.
 */
#include "features/clinical/data/visit_vitals.h"

#include <type_traits>

namespace hc {

namespace {

// The value's text form when present (not null).
std::optional<QString> vitalText(const Json& source, std::string_view key) {
  const Json& value = member(source, key);
  if (value.is_null()) return std::nullopt;
  return textFormQ(value);
}

std::optional<qint64> vitalWholeNumber(const Json& source, std::string_view key) {
  return readIntegerText(member(source, key));
}

std::optional<double> vitalReal(const Json& source, std::string_view key) {
  return readNumber(member(source, key));
}

// The constexpr branch compiles just the conversion that fits T: a QString has to become a
// standard string first, while numbers go into Json directly and keep their integer or real type.
template <typename T>
Json vitalJson(const std::optional<T>& value) {
  if (!value) return nullptr;
  if constexpr (std::is_same_v<T, QString>) {
    return toStd(*value);
  } else {
    return *value;
  }
}

}  // namespace

VisitVitals VisitVitals::fromJson(const Json& source) {
  VisitVitals vitals;
  // 0 stands for a missing or unreadable id, so this field cannot tell absent from a real 0.
  vitals.appointmentId = vitalWholeNumber(source, "appointment_id").value_or(0);
  vitals.temperature = vitalReal(source, "temperature");
  vitals.systolicBp = vitalWholeNumber(source, "systolic_bp");
  vitals.diastolicBp = vitalWholeNumber(source, "diastolic_bp");
  vitals.bp = vitalText(source, "bp");
  // The test is for presence, so an empty "bp" text is kept and blocks the joined form.
  if (!vitals.bp) {
    // Reads the raw texts again instead of using systolicBp and diastolicBp, which hold whole
    // numbers only. With 120.5 and 80, systolicBp is absent but bp still becomes "120.5/80".
    const std::optional<QString> systolic = vitalText(source, "systolic_bp");
    const std::optional<QString> diastolic = vitalText(source, "diastolic_bp");
    if (systolic && diastolic) vitals.bp = *systolic + u'/' + *diastolic;
  }
  vitals.pulseRate = vitalWholeNumber(source, "pulse_rate");
  vitals.respiratoryRate = vitalWholeNumber(source, "respiratory_rate");
  vitals.spo2 = vitalWholeNumber(source, "spo2");
  vitals.weightKg = vitalReal(source, "weight_kg");
  vitals.heightCm = vitalReal(source, "height_cm");
  vitals.headCircumferenceCm = vitalReal(source, "head_circumference_cm");
  vitals.ageMonths = vitalWholeNumber(source, "age_months");
  vitals.bmi = vitalReal(source, "bmi");
  vitals.bloodGlucose = vitalReal(source, "blood_glucose");
  vitals.glucoseType = vitalText(source, "glucose_type");
  vitals.recordedAt = vitalText(source, "recorded_at");
  vitals.recordedBy = vitalText(source, "recorded_by");
  return vitals;
}

// A bp that fromJson joined is written as ordinary text, so reading the map back gives the same bp
// even where a pressure was written as null.
Json VisitVitals::toJson() const {
  Json map = Json::object();
  map["appointment_id"] = appointmentId;
  map["temperature"] = vitalJson(temperature);
  map["systolic_bp"] = vitalJson(systolicBp);
  map["diastolic_bp"] = vitalJson(diastolicBp);
  map["bp"] = vitalJson(bp);
  map["pulse_rate"] = vitalJson(pulseRate);
  map["respiratory_rate"] = vitalJson(respiratoryRate);
  map["spo2"] = vitalJson(spo2);
  map["weight_kg"] = vitalJson(weightKg);
  map["height_cm"] = vitalJson(heightCm);
  map["head_circumference_cm"] = vitalJson(headCircumferenceCm);
  map["age_months"] = vitalJson(ageMonths);
  map["bmi"] = vitalJson(bmi);
  map["blood_glucose"] = vitalJson(bloodGlucose);
  map["glucose_type"] = vitalJson(glucoseType);
  map["recorded_at"] = vitalJson(recordedAt);
  map["recorded_by"] = vitalJson(recordedBy);
  return map;
}

}  // namespace hc
