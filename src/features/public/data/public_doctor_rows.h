#pragma once
// How the doctors directory and the public profile read a doctor's row or
// profile ("full_name", "full_name_ar", "specialization", "rating",
// "experience_years", "reviews_count").

#include "core/json.h"

#include <QString>

namespace hc {

// "Dr. " and "full_name_ar" in Arabic when the row has it, else "full_name".
QString publicDoctorName(const Json& row, bool arabic);
// The specialization with "_" as blanks, upper-cased; "Specialist" without one.
QString publicDoctorSpecialty(const Json& row);
// A figure's text form ("4.5", "12"); `fallback` when absent or null.
QString publicDoctorFigure(const Json& row, const char* key, const QString& fallback);

}  // namespace hc
