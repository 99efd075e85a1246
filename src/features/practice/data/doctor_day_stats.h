#pragma once
// The day totals of the doctor's dashboard and of the doctor group's figures
// on the role home.

#include "core/json.h"

#include <QtGlobal>

namespace hc {

struct DoctorDayStats {
  qint64 totalForDay = 0;            // "total_for_day"
  qint64 completedCount = 0;         // "completed_count"
  qint64 pendingCount = 0;           // "pending_count"
  double totalRevenue = 0.0;         // "total_revenue"
  qint64 pendingReferralsCount = 0;  // "pending_referrals_count"

  bool operator==(const DoctorDayStats&) const = default;
};

// Reads a totals map ("kpis" or "metrics" of the day reply). Each count is
// the value's text form read as a decimal integer, so 7 and "7" give 7 while
// 7.0 and "7.0" give 0; the revenue is the text form read as a number ("1500"
// gives 1500.0). Absent or unreadable values give 0; a value that is not a
// map gives all zeros. Never fails.
DoctorDayStats doctorDayStatsFromJson(const Json& map);

}  // namespace hc
