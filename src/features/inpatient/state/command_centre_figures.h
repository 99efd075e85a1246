#pragma once
// The hospital command centre's three figures and its module tiles, worked
// out from the inpatient board without widgets.

#include "core/bilingual.h"
#include "features/inpatient/state/ipd_board_state.h"

#include <QString>

#include <vector>

namespace hc {

// Active ER: the emergency cases listed; occupancy: the occupied beds of all
// beds as a percentage with one decimal ("0%" without beds; reserved,
// cleaning and maintenance beds are not occupied); total: the beds listed.
struct CommandCentreFigures {
  qint64 activeEr = 0;
  QString occupancy;
  qint64 totalBeds = 0;
};
CommandCentreFigures commandCentreFigures(const IpdBoardState& state);

// The eight operational modules, in order: label, Material icon, route.
struct CommandCentreModule {
  Bilingual label;
  QString icon;
  QString route;
};
const std::vector<CommandCentreModule>& commandCentreModules();

}  // namespace hc
