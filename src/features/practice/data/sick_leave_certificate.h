#pragma once
// The sick-leave certificate of an open consultation: its absence window, the
// request that issues it, its print link and the message that hands it to the
// patient. Issued online only; nothing is stored or queued.
//
// Dates are calendar days (QDate): the window moves by whole calendar days,
// whatever daylight-saving change lies inside it, and is sent as
// "yyyy-MM-dd".

#include "core/bilingual.h"
#include "core/json.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace hc {

class ApiClient;

inline constexpr int kSickLeaveMinDays = 1;
inline constexpr int kSickLeaveMaxDays = 90;

// The duration chips: 1, 2, 3, 5, 7, 10, 14, 21, 30.
const std::vector<int>& sickLeaveDurationChips();

// A clinical reason preset: its chip label and the reason it writes.
struct SickLeaveReasonPreset {
  Bilingual label;
  Bilingual text;
};
// The six presets, from "Acute Gastroenteritis" to "Severe Migraine Attack".
const std::vector<SickLeaveReasonPreset>& sickLeaveReasonPresets();

// The last day of absence: `start` plus (restDays - 1) days; `start` itself
// when restDays is below 1.
QDate sickLeaveEndDate(QDate start, int restDays);
// The day work resumes: the day after the last day of absence.
QDate sickLeaveResumeDate(QDate start, int restDays);
// "Day" / "Days"; Arabic "يوم" (1), "يومان" (2), "يوماً" (above 10), "أيام".
QString sickLeaveDayUnit(int days, bool arabic);

// {"days_count", "start_date", "clinical_reason", "employer_name"}, the texts
// trimmed.
Json sickLeaveRequestBody(int restDays, QDate start, const QString& reason,
                          const QString& employer);

// POSTs `body` to "doctor/workspace/<visitId>/quick-sick-leave/" and answers
// the certificate's print link: serverWebBase() followed by the reply's
// "data"."print_url". Throws on failure: a reply without "data" or whose
// "status" is not "success" as ApiReplyError with its "message" (else
// "Failed to issue certificate"), a missing "print_url" as FormatError.
QCoro::Task<QString> issueSickLeaveCertificate(ApiClient& client, qint64 visitId, Json body);

// The Arabic message for the patient: the diagnosis, the duration, the
// window, the day work resumes and the print link.
QString sickLeavePatientMessage(const QString& patientName, const QString& reason, int restDays,
                                QDate start, const QString& printLink);

}  // namespace hc
