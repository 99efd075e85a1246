/*
 * Builds a ReferralRow from one JSON map; the name, urgency and status reads pass the field's
 * initial value as the fallback, so those defaults are declared only in the struct.
 */
#include "features/practice/data/referral_row.h"

namespace hc {

ReferralRow referralRowFromJson(const Json& map) {
  ReferralRow row;
  row.id = readIntegerText(member(map, "id")).value_or(0);
  row.patientName = textOr(map, "patient_name", row.patientName);
  row.referringDoctorName = textOr(map, "referring_doctor_name", row.referringDoctorName);
  row.targetDoctorName = textOr(map, "target_doctor_name", row.targetDoctorName);
  row.urgency = textOr(map, "urgency", row.urgency);
  row.status = textOr(map, "status", row.status);
  row.createdAt = textOr(map, "created_at");
  return row;
}

}  // namespace hc
