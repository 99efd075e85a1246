#pragma once
// Three background and drawing painters used by particular screens.
//
// Each draws onto a QPainter over a given size (logical pixels); the geometry
// functions say what they draw, so owners and tests can reason about it
// without pixels.
//
//   void WardMap::paintEvent(QPaintEvent*) {
//     QPainter painter(this);
//     GridBackgroundPainter().paint(painter, size());
//   }

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

class QPainter;

namespace hc {

// A line grid: vertical lines at x = 0, 40, 80 ... (x < width) over the full
// height, then horizontal lines at y = 0, 40, 80 ... (y < height) over the full
// width; #1E293B at 35 %, 1 px. Behind the ward and bed map.
class GridBackgroundPainter {
 public:
  static constexpr double kSpacing = 40.0;
  static QColor lineColor();

  std::vector<QLineF> lines(const QSizeF& size) const;
  void paint(QPainter& painter, const QSizeF& size) const;
};

// A captured signature: a line between every two neighbouring points; an
// empty entry ends a stroke, so strokes stay apart. #0F172A, 3 px, round ends.
// Owners repaint it whenever they are updated, whatever the points.
class SignaturePadPainter {
 public:
  using Points = std::vector<std::optional<QPointF>>;

  explicit SignaturePadPainter(Points points) : points_(std::move(points)) {}
  static QColor strokeColor();

  std::vector<QLineF> segments() const;
  void paint(QPainter& painter, const QSizeF& size) const;

 private:
  Points points_;
};

// A dot grid: filled dots of radius 0.9 at every (x, y) with x = 0, 32, 64 ...
// (x < width) and y = 0, 32, 64 ... (y < height), in the given colour. Behind
// the splash screen, drawn faintly.
class DotGridPainter {
 public:
  static constexpr double kSpacing = 32.0;
  static constexpr double kRadius = 0.9;

  explicit DotGridPainter(QColor color) : color_(color) {}

  std::vector<QPointF> dots(const QSizeF& size) const;
  void paint(QPainter& painter, const QSizeF& size) const;

 private:
  QColor color_;
};

}  // namespace hc
