/*
 * Reads a treatment protocol and its cycles from JSON and works out how far the treatment has
 * come. The protocol reader calls the cycle reader for each map in the "cycles" array.
 */
#include "features/acute/data/care_protocol.h"

#include <algorithm>

namespace hc {

double CareProtocol::progress() const {
  // Keeps the division away from zero. Otherwise cycle 3 of 6 gives 0.5, and cycle 7 of 6 is held
  // at 1.0.
  if (plannedCyclesCount < 1) return 0.0;
  return std::clamp(static_cast<double>(currentCycle) / static_cast<double>(plannedCyclesCount),
                    0.0, 1.0);
}

CareProtocolCycle careProtocolCycleFromJson(const Json& row) {
  CareProtocolCycle c;
  c.id = wholeNumberOr(row, "id", 0);
  c.cycleNumber = wholeNumberOr(row, "cycle_number", 1);
  c.scheduledDate = textOr(row, "scheduled_date");
  // Without a readable number the count stays unset, so a missing blood result is not mistaken for
  // a count of 0.
  if (const std::optional<double> anc = readNumber(member(row, "pre_cycle_anc_count"))) {
    c.ancCount = anc;
  }
  if (const std::optional<long long> plt = readWholeNumber(member(row, "pre_cycle_platelets"))) {
    c.platelets = static_cast<qint64>(*plt);
  }
  c.status = textOr(row, "status", c.status);
  return c;
}

CareProtocol careProtocolFromJson(const Json& row) {
  CareProtocol p;
  p.id = wholeNumberOr(row, "id", 0);
  p.protocolType = textOr(row, "protocol_type", p.protocolType);
  p.regimenName = textOr(row, "regimen_name");
  p.plannedCyclesCount = wholeNumberOr(row, "planned_cycles_count", 1);
  p.currentCycle = wholeNumberOr(row, "current_cycle", 1);
  p.targetCurativeGoal = textOr(row, "target_curative_goal");
  const Json& cycles = member(row, "cycles");
  // Anything other than an array leaves the protocol without cycles.
  if (cycles.is_array()) {
    for (const Json& cycle : cycles) {
      if (cycle.is_object()) p.cycles.push_back(careProtocolCycleFromJson(cycle));
    }
  }
  return p;
}

}  // namespace hc
