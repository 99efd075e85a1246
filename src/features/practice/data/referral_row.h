#pragma once
// One referral of the doctor's inbox, incoming or outgoing.

#include "core/json.h"

#include <QString>

namespace hc {

struct ReferralRow {
  qint64 id = 0;                                            // "id"
  QString patientName = QStringLiteral("Unknown Patient");  // "patient_name"
  QString referringDoctorName = QStringLiteral("Doctor");   // "referring_doctor_name"
  QString targetDoctorName = QStringLiteral("Specialist");  // "target_doctor_name"
  QString urgency = QStringLiteral("routine");              // "urgency"
  QString status = QStringLiteral("pending");               // "status"
  QString createdAt;                                        // "created_at"

  // Only the exact word "urgent" marks a referral urgent ("URGENT" does not).
  bool isUrgent() const { return urgency == QLatin1String("urgent"); }
  // Answered: the status is exactly "completed".
  bool isCompleted() const { return status == QLatin1String("completed"); }

  bool operator==(const ReferralRow&) const = default;
};

// Reads one referral: "id" is the value's text form read as a decimal
// integer (0 otherwise), every text the value's text form, an absent or null
// value the field's default. Never fails.
ReferralRow referralRowFromJson(const Json& map);

}  // namespace hc
