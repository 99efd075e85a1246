/*
 * Computes simple geometry and strokes or fills it with a given painter. In each class a const
 * function returns the lines or points for the size or the stored points, and paint() draws
 * exactly that result. The painter's state is saved and restored around the drawing, so the
 * caller's pen, brush and hints survive.
 */
#include "shell/widgets/ui/screen_painters.h"

#include "core/theme/theme.h"

#include <QPainter>

namespace hc {

QColor GridBackgroundPainter::lineColor() {
  return withOpacity(QColor(0x1E, 0x29, 0x3B), 0.35);
}

std::vector<QLineF> GridBackgroundPainter::lines(const QSizeF& size) const {
  std::vector<QLineF> result;
  // The far edge is excluded: width 100 gives lines at 0, 40 and 80, width 80 only at 0 and 40. An
  // empty size gives none.
  for (double x = 0; x < size.width(); x += kSpacing) {
    result.emplace_back(x, 0, x, size.height());
  }
  for (double y = 0; y < size.height(); y += kSpacing) {
    result.emplace_back(0, y, size.width(), y);
  }
  return result;
}

void GridBackgroundPainter::paint(QPainter& painter, const QSizeF& size) const {
  painter.save();
  painter.setPen(QPen(lineColor(), 1.0));
  const std::vector<QLineF> all = lines(size);
  painter.drawLines(all.data(), static_cast<int>(all.size()));
  painter.restore();
}

QColor SignaturePadPainter::strokeColor() {
  return QColor(0x0F, 0x17, 0x2A);
}

std::vector<QLineF> SignaturePadPainter::segments() const {
  std::vector<QLineF> result;
  // Written as i + 1 < size because size() - 1 would wrap around on an empty list. Points A, B,
  // empty, C, D give the segments AB and CD; a point with no neighbour draws nothing.
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    if (points_[i] && points_[i + 1]) result.emplace_back(*points_[i], *points_[i + 1]);
  }
  return result;
}

void SignaturePadPainter::paint(QPainter& painter, const QSizeF&) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(strokeColor(), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const std::vector<QLineF> all = segments();
  painter.drawLines(all.data(), static_cast<int>(all.size()));
  painter.restore();
}

std::vector<QPointF> DotGridPainter::dots(const QSizeF& size) const {
  std::vector<QPointF> result;
  for (double x = 0; x < size.width(); x += kSpacing) {
    for (double y = 0; y < size.height(); y += kSpacing) result.emplace_back(x, y);
  }
  return result;
}

void DotGridPainter::paint(QPainter& painter, const QSizeF& size) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color_);
  for (const QPointF& dot : dots(size)) painter.drawEllipse(dot, kRadius, kRadius);
  painter.restore();
}

}  // namespace hc
