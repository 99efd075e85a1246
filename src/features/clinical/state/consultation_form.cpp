/*
 * Converts between a consultation record and the form: reads field texts, settles which visit a
 * save completes, and builds the map that is sent.
 */
#include "features/clinical/state/consultation_form.h"

namespace hc {

QString consultationText(const Json& record, std::string_view key) {
  return textOr(record, key);
}

qint64 consultationVisitId(const std::optional<Json>& record, qint64 appointmentId) {
  if (!record) return appointmentId;
  const Json& given = member(*record, "appointment_id");
  const Json& value = given.is_null() ? member(*record, "id") : given;
  if (value.is_null()) return appointmentId;
  // Going through text lets 42 and "42" both give 42; a value such as "abc" falls back to
  // appointmentId.
  return readIntegerText(Json(toStd(textFormQ(value)))).value_or(appointmentId);
}

Json consultationPayload(qint64 visitId, const std::array<QString, 27>& texts) {
  Json payload = Json::object();
  payload["appointment_id"] = visitId;
  payload["appointment_status"] = "completed";
  // Texts are matched to keys by position alone.
  for (std::size_t i = 0; i < kConsultationKeys.size(); ++i)
    payload[std::string(kConsultationKeys[i])] = toStd(texts[i].trimmed());
  return payload;
}

}  // namespace hc
