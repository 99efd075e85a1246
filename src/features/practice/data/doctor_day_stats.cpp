/*
 * Turns a totals map into DoctorDayStats key by key, with zero for whatever cannot be read.
 */
#include "features/practice/data/doctor_day_stats.h"

namespace hc {

namespace {

qint64 countOf(const Json& map, std::string_view key) {
  return readIntegerText(member(map, key)).value_or(0);
}

}  // namespace

DoctorDayStats doctorDayStatsFromJson(const Json& map) {
  DoctorDayStats stats;
  stats.totalForDay = countOf(map, "total_for_day");
  stats.completedCount = countOf(map, "completed_count");
  stats.pendingCount = countOf(map, "pending_count");
  // Revenue can have a fraction, which countOf would turn into 0, so it is read as a real number.
  stats.totalRevenue = readNumber(member(map, "total_revenue")).value_or(0.0);
  stats.pendingReferralsCount = countOf(map, "pending_referrals_count");
  return stats;
}

}  // namespace hc
