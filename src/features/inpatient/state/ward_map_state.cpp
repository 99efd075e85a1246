/*
 * Derives what the ward map shows from the beds and ward records it is handed: the beds that pass
 * the filters, the chips, the counts and the printed texts. Nothing is cached, so a caller runs
 * these again after the board or a filter changes. Filtering normalises the filter texts once and
 * then tests bed by bed, keeping the input order.
 */
#include "features/inpatient/state/ward_map_state.h"

#include "core/i18n/display_text.h"
#include "core/money.h"
#include "core/number_format.h"
#include "features/inpatient/data/ipd_board_records.h"

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// `query` must arrive trimmed and lower-cased, as filteredBeds passes it, since only the bed's
// side is lowered here. A bed without a patient is searched as if the name were empty.
bool bedMatchesSearch(const Bed& bed, const QString& query) {
  if (query.isEmpty()) return true;
  return bed.bedNumber.toLower().contains(query) ||
         bed.activePatientName.value_or(QString()).toLower().contains(query) ||
         bed.wardName.toLower().contains(query);
}

}  // namespace

QString wardMapViewModeText(WardMapViewMode mode) {
  return mode == WardMapViewMode::architecturalBlueprint
             ? u"WardMapViewMode.architecturalBlueprint"_s
             : u"WardMapViewMode.tacticalMatrix"_s;
}

std::vector<Bed> filteredBeds(const std::vector<Bed>& beds, const WardMapFilters& filters) {
  const QString floor = filters.floorFilter.trimmed().toLower();
  // Compared before trimming and lowering, so just the exact text "all" switches the floor test
  // off; other spellings are matched as floor names.
  const bool everyFloor = filters.floorFilter == u"all"_s;
  const QString query = filters.search.trimmed().toLower();
  std::vector<Bed> kept;
  for (const Bed& bed : beds) {
    if (!everyFloor && bed.floor.trimmed().toLower() != floor) continue;
    if (filters.wardFilter && bed.wardName != *filters.wardFilter) continue;
    if (filters.statusFilter && bed.status != *filters.statusFilter) continue;
    if (!bedMatchesSearch(bed, query)) continue;
    kept.push_back(bed);
  }
  return kept;
}

std::vector<QString> wardMapFloors(const std::vector<Bed>& beds) {
  std::vector<QString> floors;
  for (const Bed& bed : beds) {
    const QString floor = bed.floor.trimmed();
    if (!floor.isEmpty()) floors.push_back(floor);
  }
  // QString's operator< compares UTF-16 code units.
  std::sort(floors.begin(), floors.end());
  // std::unique drops adjacent repeats only, so the sort has to come first: "2", "1", "2" becomes
  // "1", "2", "2" and then "1", "2".
  floors.erase(std::unique(floors.begin(), floors.end()), floors.end());
  return floors;
}

QString wardChipName(const Json& ward) {
  return wardSummaryName(ward);
}

QString wardChipLabel(const Json& ward) {
  return wardChipName(ward) + u" ("_s + QString::number(wardSummaryOccupied(ward)) + u'/' +
         QString::number(wardSummaryTotalBeds(ward)) + u')';
}

WardMapStatistics wardMapStatistics(const std::vector<Bed>& beds) {
  WardMapStatistics stats;
  stats.total = static_cast<int>(beds.size());
  // Reserved and maintenance beds count in the total alone, so the three counters can add up to
  // less than it.
  for (const Bed& bed : beds) {
    if (bed.status == BedOccupancyStatus::available) ++stats.available;
    if (bed.status == BedOccupancyStatus::occupied) ++stats.occupied;
    if (bed.status == BedOccupancyStatus::cleaning) ++stats.sanitizing;
  }
  // The zero test avoids dividing by zero, and 100.0 keeps the division in floating point: 1
  // occupied of 3 gives 33.3%.
  stats.occupancy =
      stats.total == 0 ? u"0%"_s : formatFixedQ(100.0 * stats.occupied / stats.total, 1) + u'%';
  return stats;
}

QString dailyRateText(const Bed& bed) {
  return formatAmountText(Money::fromJsonOrZero(Json(bed.dailyRate)));
}

QString bedStatusLabel(BedOccupancyStatus status, QStringView languageCode) {
  // The first column has to match the words bedStatusWord returns, because the lookup goes by that
  // word.
  static constexpr KeyLabel kBedStatuses[] = {{u"available", u"شاغر", u"Available"},
                                              {u"occupied", u"مشغول", u"Occupied"},
                                              {u"cleaning", u"قيد التعقيم", u"Cleaning"},
                                              {u"reserved", u"محجوز", u"Reserved"},
                                              {u"maintenance", u"صيانة", u"Maintenance"}};
  return keyLabel(kBedStatuses, bedStatusWord(status), languageCode);
}

}  // namespace hc
