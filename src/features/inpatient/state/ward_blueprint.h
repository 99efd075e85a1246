#pragma once
// What the ward map's architectural blueprint draws, apart from drawing it:
// the ward groups of the filtered beds, their occupancy chips, which drops a
// bed cell accepts, and the zoom steps of the blueprint's buttons and
// gestures.
//
//   for (const WardBlueprintGroup& group : wardBlueprintGroups(beds))
//     block(group.label, occupancyChipText(group), group.beds);

#include "features/inpatient/data/bed.h"

#include <QString>
#include <QTransform>

#include <vector>

namespace hc {

// The beds of one ward on one floor, in the order of the filtered beds.
struct WardBlueprintGroup {
  QString label;  // "<ward_name> • <floor>"
  std::vector<Bed> beds;
  int occupied = 0;
};

// The groups in the order their labels first occur in `beds`.
std::vector<WardBlueprintGroup> wardBlueprintGroups(const std::vector<Bed>& beds);

// "1/3 Occupied" (the same in both languages).
QString occupancyChipText(const WardBlueprintGroup& group);

// Only an occupied bed can be dragged.
bool isTransferSource(const Bed& bed);
// A cell takes a dragged bed when it is another bed and is available.
bool acceptsTransferDrop(const Bed& source, const Bed& target);

namespace blueprint_zoom {
// The gestures keep the scale within these; the buttons do not.
inline constexpr double minimum = 0.4;
inline constexpr double maximum = 3.0;
// How far the content may be panned past each edge of the view.
inline constexpr double panMargin = 500.0;
inline constexpr double stepIn = 1.25;
inline constexpr double stepOut = 0.8;
}  // namespace blueprint_zoom

// A button's step: `transform` scaled by `factor` along x and y about the
// canvas origin (its translation kept), never clamped.
QTransform zoomedAboutOrigin(const QTransform& transform, double factor);
// A gesture's zoom by `factor` about `anchor` (view coordinates), the scale
// clamped to 0.4-3.0.
QTransform zoomedAbout(const QTransform& transform, double factor, const QPointF& anchor);
// `transform` with its translation limited so that the content (`content`,
// canvas coordinates) keeps within panMargin of the view's edges.
QTransform clampedPan(const QTransform& transform, const QSizeF& content, const QSizeF& view);

}  // namespace hc
