/*
 * Turns a flat list of beds into blueprint blocks, one per ward and floor, and does the view
 * arithmetic for zooming, panning and dropping a bed. Nothing is stored between calls: each
 * transform function takes the current QTransform and returns a new one, so the caller must keep
 * the result. The scale is read from m11 and m22, which holds for transforms without rotation or
 * shear.
 */
#include "features/inpatient/state/ward_blueprint.h"

#include <QSizeF>

#include <algorithm>
#include <map>

namespace hc {

using namespace Qt::StringLiterals;

std::vector<WardBlueprintGroup> wardBlueprintGroups(const std::vector<Bed>& beds) {
  std::vector<WardBlueprintGroup> groups;
  std::map<QString, std::size_t> index;
  for (const Bed& bed : beds) {
    const QString label = bed.wardName + u" • "_s + bed.floor;
    // The map holds positions, not pointers, because push_back may move the groups. Labels A, B, A
    // give positions 0, 1 and 0 again, so the third bed joins the first group.
    auto [found, added] = index.try_emplace(label, groups.size());
    if (added) {
      WardBlueprintGroup group;
      group.label = label;
      groups.push_back(std::move(group));
    }
    WardBlueprintGroup& group = groups[found->second];
    group.beds.push_back(bed);
    if (bed.status == BedOccupancyStatus::occupied) ++group.occupied;
  }
  return groups;
}

QString occupancyChipText(const WardBlueprintGroup& group) {
  return u"%1/%2 Occupied"_s.arg(group.occupied).arg(group.beds.size());
}

bool isTransferSource(const Bed& bed) {
  return bed.status == BedOccupancyStatus::occupied;
}

bool acceptsTransferDrop(const Bed& source, const Bed& target) {
  return source.id != target.id && target.status == BedOccupancyStatus::available;
}

QTransform zoomedAboutOrigin(const QTransform& transform, double factor) {
  QTransform scaled = transform;
  scaled.scale(factor, factor);
  return scaled;
}

QTransform zoomedAbout(const QTransform& transform, double factor, const QPointF& anchor) {
  const double scale = transform.m11();
  const double wanted =
      std::clamp(scale * factor, blueprint_zoom::minimum, blueprint_zoom::maximum);
  if (scale <= 0.0 || wanted == scale) return transform;
  // At scale 2.5 a factor of 1.5 asks for 3.75, is clamped to 3.0, and gives a step of 1.2.
  const double step = wanted / scale;
  // The canvas point under the anchor stays under it.
  QTransform zoomed = transform * QTransform::fromTranslate(-anchor.x(), -anchor.y());
  zoomed *= QTransform::fromScale(step, step);
  zoomed *= QTransform::fromTranslate(anchor.x(), anchor.y());
  return zoomed;
}

QTransform clampedPan(const QTransform& transform, const QSizeF& content, const QSizeF& view) {
  const double margin = blueprint_zoom::panMargin;
  auto limit = [margin](double offset, double contentLength, double viewLength) {
    const double first = margin;
    const double second = viewLength - margin - contentLength;
    // std::clamp needs its lower bound first, and either value can be the smaller. Content 1000
    // wide in a view of 800 gives 500 and -700; content 100 wide in a view of 2000 gives 500 and
    // 1400.
    return std::clamp(offset, std::min(first, second), std::max(first, second));
  };
  const double dx = limit(transform.dx(), content.width() * transform.m11(), view.width());
  const double dy = limit(transform.dy(), content.height() * transform.m22(), view.height());
  return QTransform(transform.m11(), transform.m12(), transform.m21(), transform.m22(), dx, dy);
}

}  // namespace hc
