#pragma once
// What the interactive ward map computes from the inpatient board: the view
// mode, the filters and the beds they keep, the floor and ward chips and the
// statistics strip. Pure functions of the board's state; the screen
// (ui/ward_map_screen.h) holds the filters for as long as it is open.
//
//   WardMapFilters filters;                       // every floor, ward and status
//   filters.search = u"icu"_s;                    // bed number, patient or ward
//   for (const Bed& bed : filteredBeds(board.state().beds, filters)) ...
//
// The statistics and the floor chips always count every bed, whatever the
// filters keep.

#include "core/json.h"
#include "features/inpatient/data/bed.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

// In this order.
enum class WardMapViewMode { architecturalBlueprint, tacticalMatrix };
// "WardMapViewMode.architecturalBlueprint" ...
QString wardMapViewModeText(WardMapViewMode mode);

struct WardMapFilters {
  // "all", or the text of the chosen floor chip.
  QString floorFilter = QStringLiteral("all");
  // The chosen ward's name; none: every ward.
  std::optional<QString> wardFilter;
  std::optional<BedOccupancyStatus> statusFilter;
  QString search;

  bool operator==(const WardMapFilters&) const = default;
};

// The beds, in order, that every filter keeps: the floor compared trimmed and
// lower-cased, the ward name exactly, the status, and the search text
// (trimmed, lower-cased; empty keeps all) contained in the bed number, the
// patient's name or the ward name, lower-cased.
std::vector<Bed> filteredBeds(const std::vector<Bed>& beds, const WardMapFilters& filters);

// The floor chips: every bed's floor trimmed, empty ones dropped, duplicates
// (exact text) removed, sorted by character codes.
std::vector<QString> wardMapFloors(const std::vector<Bed>& beds);

// The name of a ward chip ("name", empty when missing) and its label:
// "<name> (<occupied>/<total>)".
QString wardChipName(const Json& ward);
QString wardChipLabel(const Json& ward);

struct WardMapStatistics {
  int total = 0;
  int available = 0;
  int occupied = 0;
  int sanitizing = 0;
  // "0%" without beds, else occupied / total with one decimal: "33.3%".
  QString occupancy;

  bool operator==(const WardMapStatistics&) const = default;
};

WardMapStatistics wardMapStatistics(const std::vector<Bed>& beds);

// A bed's daily rate as the map prints it, through the shared amount form
// ("150 YER", "1,250.50 YER").
QString dailyRateText(const Bed& bed);

// The label of a bed status in the language of `languageCode`: "شاغر" /
// "Available", "مشغول" / "Occupied", "قيد التعقيم" / "Cleaning", "محجوز" /
// "Reserved", "صيانة" / "Maintenance".
QString bedStatusLabel(BedOccupancyStatus status, QStringView languageCode);

}  // namespace hc
