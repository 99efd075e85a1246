/*
 * Turns a visit's loosely shaped JSON into a ClinicalRecord and back. fromJson first settles which
 * maps stand for the source, the record and the patient, then fills the fields from ordered lists
 * of places to look. Texts are read leniently, while a number or list of the wrong type ends the
 * reading with a FormatError. toJson writes one flat map, which fromJson can read again because a
 * source without a nested record serves as its own record.
 */
#include "features/clinical/data/clinical_record.h"

#include "core/errors.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// One place a field may come from: a map and a key in it.
struct RecordSource {
  // Borrowed and dereferenced unchecked, so it must not be null; fromJson uses an empty map for an
  // absent patient.
  const Json* map;
  std::string_view key;
};

// The first present (not null) value among `sources`, or nullptr.
const Json* firstPresentValue(std::initializer_list<RecordSource> sources) {
  // The order of the list is the precedence. An empty text or false is not null, so it ends the
  // search. The pointer returned leads into the source JSON and is good only while that lives.
  for (const RecordSource& source : sources) {
    const Json& value = member(*source.map, source.key);
    if (!value.is_null()) return &value;
  }
  return nullptr;
}

std::optional<QString> firstPresentText(std::initializer_list<RecordSource> sources) {
  const Json* value = firstPresentValue(sources);
  if (!value) return std::nullopt;
  return textFormQ(*value);
}

// A JSON number as a whole number, its fraction dropped; anything else is a
// format error.
qint64 recordNumber(const Json& value, std::string_view key) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
      return static_cast<qint64>(unsignedValue);
  }
  if (value.is_number_float()) {
    // Truncation goes towards zero: 12.9 gives 12 and -12.9 gives -12. The range is checked before
    // the cast because converting a double that does not fit is undefined behaviour; NaN and the
    // infinities end in the throw below.
    const double truncated = std::trunc(value.get<double>());
    // 2^63 is the first double past qint64.
    if (std::isfinite(truncated) && truncated >= -9223372036854775808.0 &&
        truncated < 9223372036854775808.0)
      return static_cast<qint64>(truncated);
  }
  throw FormatError("clinical record: \"" + std::string(key) + "\" is not a number");
}

// No value gives an empty list. The elements are copied as they are, with no check that they are
// maps.
std::vector<Json> recordList(const Json* value, std::string_view key) {
  if (!value) return {};
  if (!value->is_array()) {
    throw FormatError("clinical record: \"" + std::string(key) + "\" is not a list");
  }
  return std::vector<Json>(value->begin(), value->end());
}

// Keeps an absent text (null) apart from an empty one ("").
Json optionalTextJson(const std::optional<QString>& text) {
  return text ? Json(toStd(*text)) : Json(nullptr);
}

// Starting from an array makes an empty vector come out as [] and not as null.
Json listJson(const std::vector<Json>& items) {
  Json list = Json::array();
  for (const Json& item : items) list.push_back(item);
  return list;
}

}  // namespace

ClinicalRecord ClinicalRecord::fromJson(const Json& source) {
  // Static, so that references and pointers to it stay good. A source that is no map is read as
  // this empty one and gives the default record.
  static const Json kNoMap = Json::object();
  const Json& s = source.is_object() ? source : kNoMap;
  const Json& nested = member(s, "record");
  const Json& r = nested.is_object() ? nested : s;
  const Json* p = &kNoMap;
  // An empty "patient" map still counts as the patient, so the record's own is then not consulted.
  if (const Json& patient = member(s, "patient"); patient.is_object()) {
    p = &patient;
  } else if (const Json& inRecord = member(r, "patient"); inRecord.is_object()) {
    p = &inRecord;
  }

  ClinicalRecord record;
  // The choice is made before the type check: a text id in the record throws even when the source
  // has a proper number.
  if (const Json* id = firstPresentValue({{&r, "id"}, {&s, "id"}})) {
    record.id = recordNumber(*id, "id");
  }
  record.historyOfPresentIllness = firstPresentText(
      {{&r, "history_of_present_illness"}, {&s, "history_of_present_illness"}, {&s, "hpi"}});
  record.generalExamination = firstPresentText(
      {{&r, "general_examination"}, {&s, "general_examination"}, {&s, "examination"}});
  record.treatmentNotes = firstPresentText({{&r, "treatment_notes"}, {&s, "treatment_notes"}});
  record.primaryDiagnosis =
      firstPresentText({{&r, "primary_diagnosis"}, {&s, "primary_diagnosis"}});
  record.icd10Code = firstPresentText({{&r, "icd_10_code"}, {&s, "icd_10_code"}});
  // Unlike the other fields, either place is enough: false in the record does not hide true in the
  // source.
  record.surgeryDecision =
      member(r, "surgery_decision") == Json(true) || member(s, "surgery_decision") == Json(true);
  record.patientName = firstPresentText({{&r, "patient_name"},
                                         {p, "full_name"},
                                         {p, "name"},
                                         {&s, "patient_name"},
                                         {&s, "full_name"}})
                           .value_or(QString());
  // Applied after the choice: an empty "patient_name" in the record ends the search, so the name
  // becomes "Patient" even if the patient map has a "full_name".
  if (record.patientName.isEmpty()) record.patientName = u"Patient"_s;
  record.patientPhone =
      firstPresentText({{&r, "patient_phone"}, {p, "phone"}, {&s, "patient_phone"}})
          .value_or(QString());
  record.patientAllergies =
      firstPresentText({{&r, "patient_allergies"}, {p, "allergies"}, {&s, "patient_allergies"}})
          .value_or(QString());
  record.patientChronic =
      firstPresentText(
          {{&r, "patient_chronic"}, {p, "chronic_conditions"}, {&s, "patient_chronic"}})
          .value_or(QString());
  if (const Json* appointment =
          firstPresentValue({{&r, "appointment_id"}, {&s, "appointment_id"}})) {
    record.appointmentId = recordNumber(*appointment, "appointment_id");
  }
  // For the lists the source comes first, and an empty list there hides a filled one in the
  // record.
  record.prescriptions = recordList(
      firstPresentValue({{&s, "prescriptions"}, {&r, "prescriptions"}}), "prescriptions");
  record.labOrders =
      recordList(firstPresentValue({{&s, "lab_orders"}, {&r, "lab_orders"}}), "lab_orders");
  record.radiologyOrders = recordList(
      firstPresentValue({{&s, "radiology_orders"}, {&r, "radiology_orders"}}), "radiology_orders");
  return record;
}

Json ClinicalRecord::toJson() const {
  Json map = Json::object();
  map["id"] = id;
  map["history_of_present_illness"] = optionalTextJson(historyOfPresentIllness);
  map["general_examination"] = optionalTextJson(generalExamination);
  map["treatment_notes"] = optionalTextJson(treatmentNotes);
  map["primary_diagnosis"] = optionalTextJson(primaryDiagnosis);
  map["icd_10_code"] = optionalTextJson(icd10Code);
  map["surgery_decision"] = surgeryDecision;
  map["patient_name"] = toStd(patientName);
  map["patient_phone"] = toStd(patientPhone);
  map["patient_allergies"] = toStd(patientAllergies);
  map["patient_chronic"] = toStd(patientChronic);
  map["appointment_id"] = appointmentId ? Json(*appointmentId) : Json(nullptr);
  map["prescriptions"] = listJson(prescriptions);
  map["lab_orders"] = listJson(labOrders);
  map["radiology_orders"] = listJson(radiologyOrders);
  return map;
}

}  // namespace hc
