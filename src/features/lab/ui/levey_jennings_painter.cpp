/*
 * Turns control runs into plot coordinates and draws them. geometry() computes the reference
 * lines, points and joined stretches, with yForZ() as the one vertical scale for lines and points
 * alike. paint() recomputes that geometry on each call, so no cached coordinates have to follow a
 * change of size.
 */
#include "features/lab/ui/levey_jennings_painter.h"

#include "core/theme/app_fonts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

constexpr double kLjLeft = 45;
constexpr double kLjRight = 20;
constexpr double kLjTop = 20;
constexpr double kLjBottom = 30;
constexpr double kLjReach = 3.5;  // the z at either margin

const QColor kLjRed(0xD6, 0x3B, 0x3B);
const QColor kLjOrange(0xF4, 0x92, 0x0A);
const QColor kLjGreen(0x16, 0xC6, 0x0C);
const QColor kLjBlue(0x38, 0xBD, 0xF8);

QColor ljFaintWhite() {
  QColor white(Qt::white);
  white.setAlphaF(0.38f);
  return white;
}

QColor ljAtOpacity(QColor color, double opacity) {
  color.setAlphaF(float(color.alphaF() * opacity));
  return color;
}

}  // namespace

LeveyJenningsPainter::LeveyJenningsPainter(std::vector<QcRun> runs) : runs_(std::move(runs)) {}

double LeveyJenningsPainter::yForZ(double z, double height) {
  // On a canvas 280 high the plot is 230 high: z = 0 gives 3.5 / 7 * 230 + 20 = 135, z = 3.5 gives
  // 20 and z = -3.5 gives 250.
  const double plotHeight = height - kLjTop - kLjBottom;
  return (kLjReach - z) / (2 * kLjReach) * plotHeight + kLjTop;
}

LeveyJenningsPainter::Geometry LeveyJenningsPainter::geometry(const QSizeF& size) const {
  Geometry g;
  const double w = size.width();
  const double h = size.height();
  struct Reference {
    const char* label;
    double z;
    QColor color;
  };
  const Reference references[] = {
      {"+3SD", 3, kLjRed},   {"+2SD", 2, kLjOrange},       {"+1SD", 1, ljFaintWhite()},
      {"MEAN", 0, kLjGreen}, {"-1SD", -1, ljFaintWhite()}, {"-2SD", -2, kLjOrange},
      {"-3SD", -3, kLjRed},
  };
  for (const Reference& r : references) {
    const double y = yForZ(r.z, h);
    g.lines.push_back(SdLine{QString::fromLatin1(r.label), r.z, r.color,
                             QLineF(kLjLeft, y, w - kLjRight, y), r.z == 0 ? 2.0 : 1.0,
                             QPointF(5, y - 6)});
  }
  if (runs_.empty()) return g;

  const double plotWidth = w - kLjLeft - kLjRight;
  const std::size_t n = runs_.size();
  // With two runs or more the last one lands on the right margin: 4 runs on a width of 365 are 300
  // / 3 = 100 apart, at x = 45, 145, 245 and 345. The test for two runs avoids dividing by zero.
  const double step = n >= 2 ? plotWidth / double(n - 1) : plotWidth / 2;
  std::vector<QPointF>* stretch = nullptr;
  for (std::size_t j = 0; j < n; ++j) {
    const QcRun& run = runs_[j];
    if (!run.zScore) {
      stretch = nullptr;  // the line breaks over a run without a z score
      continue;
    }
    const double z = *run.zScore;
    const QPointF centre(kLjLeft + double(j) * step, yForZ(std::clamp(z, -kLjReach, kLjReach), h));
    // The colour goes by the unclamped score and turns orange from exactly 2 on either side; a
    // rejected run then overrides both colour and size.
    RunPoint point{int(j), centre, 4, std::abs(z) >= 2 ? kLjOrange : kLjBlue};
    if (run.isRejected) {
      point.radius = 6;
      point.color = kLjRed;
    }
    g.points.push_back(point);
    // The pointer into g.series stays valid because a stretch is only added while it is null, so
    // the vector never grows while the pointer is in use.
    if (!stretch) stretch = &g.series.emplace_back();
    stretch->push_back(centre);
  }
  return g;
}

void LeveyJenningsPainter::drawSdLine(QPainter& painter, const SdLine& line) {
  painter.setPen(QPen(ljAtOpacity(line.color, 0.4), line.width));
  painter.drawLine(line.line);
  QFont font = figuresFont(10, QFont::Bold);
  painter.setFont(font);
  painter.setPen(line.color);
  const QFontMetricsF metrics(font);
  // Left to right whatever the interface's direction.
  painter.drawText(QPointF(line.labelTopLeft.x(), line.labelTopLeft.y() + metrics.ascent()),
                   line.label);
}

void LeveyJenningsPainter::paint(QPainter& painter, const QSizeF& size) const {
  const Geometry g = geometry(size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const SdLine& line : g.lines) drawSdLine(painter, line);
  painter.setPen(Qt::NoPen);
  for (const RunPoint& point : g.points) {
    painter.setBrush(point.color);
    painter.drawEllipse(point.centre, point.radius, point.radius);
  }
  // Without a brush the open path is stroked only; a brush would fill the area between the line
  // and its closing chord.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kLjBlue, 2));
  for (const auto& stretch : g.series) {
    if (stretch.size() < 2) continue;
    QPainterPath path(stretch.front());
    for (std::size_t i = 1; i < stretch.size(); ++i) path.lineTo(stretch[i]);
    painter.drawPath(path);
  }
  painter.restore();
}

}  // namespace hc
