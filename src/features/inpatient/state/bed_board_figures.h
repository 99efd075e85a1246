#pragma once
// What the bed board shows of the board's state, worked out without widgets:
// the occupancy header from the ward summaries, a ward's beds and its chip,
// the label of a bed in every bed selector, the name on a bed's tile and the
// triage style of an emergency case.
//
//   const BedBoardOccupancy figures = bedBoardOccupancy(board.state().wards);
//   header->setText(figures.occupancy);   // "33.3%", "0%" without beds
//   for (const Bed& bed : availableBeds(board.state().beds)) combo->addItem(bedChoiceLabel(bed));

#include "core/json.h"
#include "features/inpatient/data/bed.h"

#include <QColor>
#include <QString>

#include <vector>

namespace hc {

// The header's four figures, from the ward summaries alone: the sums of
// "total_beds" and of "occupied" (else "occupied_beds"), a value that does
// not read counting 0; available is their difference; occupancy is
// occupied / total as a percentage with one decimal (a tie rounds up),
// "0%" when the total is below 1.
struct BedBoardOccupancy {
  qint64 total = 0;
  qint64 occupied = 0;
  qint64 available = 0;
  QString occupancy;
};
BedBoardOccupancy bedBoardOccupancy(const std::vector<Json>& wards);

// The beds of one ward summary (ward_name equal to its "name", a missing
// name an empty text), in the order of `beds`.
std::vector<Bed> bedsOfWard(const std::vector<Bed>& beds, const Json& ward);
// "3/10 Occupied" (the same in both languages); without a readable
// "total_beds" only "3 Occupied".
QString wardOccupancyChip(const Json& ward);

// The beds whose status is available, in order.
std::vector<Bed> availableBeds(const std::vector<Bed>& beds);
// "ICU East - Bed ICU-1": the label of a bed in the board's selectors.
QString bedChoiceLabel(const Bed& bed);
// The first word of the bed's active patient (the text up to its first
// space); empty without a patient.
QString bedTileName(const Bed& bed);

// The label, level and colour of an emergency case's triage word, taken in
// lower case but not trimmed: red RESUSCITATION 1, orange EMERGENT 2, yellow
// URGENT 3, green STANDARD 4, blue NON-URGENT 5; any other word URGENT 3.
struct TriageLevelStyle {
  QString label;
  int level = 3;
  QColor colour;

  bool operator==(const TriageLevelStyle&) const = default;
};
TriageLevelStyle triageLevelStyle(const QString& triageLevel);

}  // namespace hc
