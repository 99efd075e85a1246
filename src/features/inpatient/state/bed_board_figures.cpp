/*
 * Pure functions that turn ward summaries, beds and triage words into what the board shows. Ward
 * figures are read from the summaries through the wardSummary helpers, not counted from the beds,
 * so the two can differ until both are loaded again. Nothing is kept between calls.
 */
#include "features/inpatient/state/bed_board_figures.h"

#include "core/number_format.h"
#include "features/inpatient/data/ipd_board_records.h"

namespace hc {

using namespace Qt::StringLiterals;

BedBoardOccupancy bedBoardOccupancy(const std::vector<Json>& wards) {
  BedBoardOccupancy figures;
  for (const Json& ward : wards) {
    figures.total += wardSummaryTotalBeds(ward);
    figures.occupied += wardSummaryOccupied(ward);
  }
  figures.available = figures.total - figures.occupied;
  // The test also keeps the division from a zero total. With 1 of 3 beds occupied, 100.0 / 3 is
  // shown as "33.3%".
  figures.occupancy = figures.total < 1
                          ? u"0%"_s
                          : formatFixedQ(static_cast<double>(figures.occupied) * 100.0 /
                                             static_cast<double>(figures.total),
                                         1) +
                                u'%';
  return figures;
}

std::vector<Bed> bedsOfWard(const std::vector<Bed>& beds, const Json& ward) {
  const QString name = wardSummaryName(ward);
  std::vector<Bed> shown;
  // Beds are tied to a ward by name, compared exactly and with case, so wards of the same name
  // show the same beds.
  for (const Bed& bed : beds)
    if (bed.wardName == name) shown.push_back(bed);
  return shown;
}

QString wardOccupancyChip(const Json& ward) {
  const QString occupied = QString::number(wardSummaryOccupied(ward));
  // Tested apart because an unreadable total counts as 0 and would show "3/0 Occupied".
  if (!readIntegerText(member(ward, "total_beds"))) return occupied + u" Occupied"_s;
  return occupied + u'/' + QString::number(wardSummaryTotalBeds(ward)) + u" Occupied"_s;
}

std::vector<Bed> availableBeds(const std::vector<Bed>& beds) {
  std::vector<Bed> free;
  for (const Bed& bed : beds)
    if (bed.status == BedOccupancyStatus::available) free.push_back(bed);
  return free;
}

QString bedChoiceLabel(const Bed& bed) {
  return bed.wardName + u" - Bed "_s + bed.bedNumber;
}

QString bedTileName(const Bed& bed) {
  if (!bed.activePatientName) return {};
  // "Asha Rao" gives "Asha"; a name that starts with a space gives an empty text.
  return bed.activePatientName->section(u' ', 0, 0);
}

TriageLevelStyle triageLevelStyle(const QString& triageLevel) {
  const QString word = triageLevel.toLower();
  if (word == u"red"_s) return {u"RESUSCITATION"_s, 1, QColor(0xF4, 0x43, 0x36)};
  if (word == u"orange"_s) return {u"EMERGENT"_s, 2, QColor(0xFF, 0x98, 0x00)};
  if (word == u"green"_s) return {u"STANDARD"_s, 4, QColor(0x16, 0xC6, 0x0C)};
  if (word == u"blue"_s) return {u"NON-URGENT"_s, 5, QColor(0x00, 0x88, 0xFE)};
  // Yellow needs no line of its own, since it shares this result with unknown and empty words.
  return {u"URGENT"_s, 3, QColor(0xFB, 0xC0, 0x2D)};
}

}  // namespace hc
