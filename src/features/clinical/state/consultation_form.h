#pragma once
// The consultation form of the workspace screen: its 27 keys, how a record
// fills it, and the payload "SAVE & COMPLETE VISIT" sends.
//
//   for (std::string_view key : kConsultationKeys) field(key)->setText(consultationText(record,
//   key)); const qint64 visit = consultationVisitId(state.record, appointmentId); co_await
//   workspace.saveConsultation(consultationPayload(visit, texts));

#include "core/json.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace hc {

// The form's keys, in the order of the form and of the payload. The notes
// tab shows every field but "loss_of_function", which is filled from the
// record and sent back as it came.
inline constexpr std::array<std::string_view, 27> kConsultationKeys = {"icd_10_code",
                                                                       "primary_diagnosis",
                                                                       "manual_diagnosis_note",
                                                                       "treatment_notes",
                                                                       "educational_notes",
                                                                       "history_of_present_illness",
                                                                       "mechanism_of_injury",
                                                                       "general_examination",
                                                                       "gait_posture",
                                                                       "local_examination",
                                                                       "skin_scars",
                                                                       "swelling",
                                                                       "deformity",
                                                                       "temperature",
                                                                       "tenderness",
                                                                       "range_of_motion",
                                                                       "active_movement",
                                                                       "passive_movement",
                                                                       "stiffness",
                                                                       "instability",
                                                                       "loss_of_function",
                                                                       "special_tests",
                                                                       "neurovascular_status",
                                                                       "pulses",
                                                                       "sensory",
                                                                       "motor_power",
                                                                       "reflexes"};

inline constexpr std::string_view kHiddenConsultationKey = "loss_of_function";

// The text a record gives a field: a text as it is, a number or another
// value in its text form, absent or null as an empty text.
QString consultationText(const Json& record, std::string_view key);

// The visit the save completes: the record's "appointment_id", else its
// "id", read as a whole number from its text form; `appointmentId` when the
// record has neither or its value does not read as one.
qint64 consultationVisitId(const std::optional<Json>& record, qint64 appointmentId);

// The save's payload, 29 keys in order: "appointment_id" (visitId),
// "appointment_status" "completed", then each key of kConsultationKeys with
// texts[i] trimmed.
Json consultationPayload(qint64 visitId, const std::array<QString, 27>& texts);

}  // namespace hc
