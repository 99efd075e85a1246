/*
 * Turns the viewer's tool settings into pixels, text and line segments. A preset key becomes
 * brightness and contrast, windowColorMatrix folds those and the invert flag into one matrix, and
 * applyColorMatrix runs a copy of the image through it. The laser trail is a vector owned by the
 * caller: decayLaserTrail ages it in place, laserTrailSegments turns neighbouring points into
 * lines, and LaserTrailPainter strokes them. The functions keep no state between calls apart from
 * a constant identity matrix.
 */
#include "features/imaging/ui/imaging_viewer_tools.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

QString pacsToolName(PacsTool tool) {
  switch (tool) {
    case PacsTool::pan: return u"PacsTool.pan"_s;
    case PacsTool::magnify: return u"PacsTool.magnify"_s;
    case PacsTool::laser: return u"PacsTool.laser"_s;
  }
  return {};
}

WindowSettings applyWindowPreset(const QString& key) {
  if (key == u"bone") return {0.8, 2.0, false};
  if (key == u"lung") return {1.3, 1.6, false};
  if (key == u"soft") return {1.0, 1.4, false};
  return {1.0, 1.0, false};
}

ColorMatrix windowColorMatrix(bool invert, double brightness, double contrast) {
  double s = contrast * brightness;
  // The offset makes contrast pivot on mid grey. For bone (0.8, 2.0) s is 1.6 and t is -102, so
  // 127.5 maps to 102, the same as brightness alone would give, while 0 maps to -102 and is later
  // clamped to black.
  double t = (1.0 - contrast) / 2.0 * 255.0 * brightness;
  if (invert) {
    s = -s;
    // Together with the negated s this gives 255 minus the plain result: for bone, 127.5 becomes
    // 153 instead of 102.
    t = 255.0 - t;
  }
  return {s, 0, 0, 0, t,  //
          0, s, 0, 0, t,  //
          0, 0, s, 0, t,  //
          0, 0, 0, 1, 0};
}

QImage applyColorMatrix(const QImage& image, const ColorMatrix& m) {
  if (image.isNull()) return image;
  static const ColorMatrix identity = windowColorMatrix(false, 1.0, 1.0);
  if (m == identity) return image;
  // ARGB32 is not premultiplied, so colour can be scaled apart from alpha, and its 32-bit pixels
  // are what the QRgb cast below needs.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  const auto clampByte = [](double v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
  };
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = line[x];
      const double r = qRed(p), g = qGreen(p), b = qBlue(p), a = qAlpha(p);
      line[x] = qRgba(clampByte(m[0] * r + m[1] * g + m[2] * b + m[3] * a + m[4]),
                      clampByte(m[5] * r + m[6] * g + m[7] * b + m[8] * a + m[9]),
                      clampByte(m[10] * r + m[11] * g + m[12] * b + m[13] * a + m[14]),
                      clampByte(m[15] * r + m[16] * g + m[17] * b + m[18] * a + m[19]));
    }
  }
  return out;
}

QString viewerOverlayText(int index, int count, double brightness, double contrast) {
  // Cut, not rounded: 0.8 x 100 is 80 and 1.4 x 100 is 140 even where the
  // product lands a hair under the whole number.
  const auto cut = [](double v) { return static_cast<long long>(std::trunc(v * 100.0 + 1e-9)); };
  return u"IMG: %1 / %2\nB:%3 C:%4"_s.arg(index + 1)
      .arg(count)
      .arg(cut(brightness))
      .arg(cut(contrast));
}

bool decayLaserTrail(std::vector<TrailPoint>& trail) {
  if (trail.empty()) return false;
  bool changed = false;
  for (TrailPoint& point : trail) {
    if (point.fade > 0) {
      point.fade -= 0.015;
      changed = true;
    }
  }
  // The frame that drops the last point still returns true, so the caller can draw once more
  // without it.
  if (changed) std::erase_if(trail, [](const TrailPoint& point) { return point.fade <= 0; });
  return changed;
}

std::vector<LaserSegment> laserTrailSegments(const std::vector<TrailPoint>& trail) {
  std::vector<LaserSegment> segments;
  for (std::size_t i = 1; i < trail.size(); ++i) {
    const TrailPoint& a = trail[i - 1];
    const TrailPoint& b = trail[i];
    if (a.fade <= 0 || b.fade <= 0) continue;
    if (QLineF(a.position, b.position).length() >= 100.0) continue;
    segments.push_back({a.position, b.position, std::max(0.0, b.fade)});
  }
  return segments;
}

void LaserTrailPainter::paint(QPainter& painter, const std::vector<TrailPoint>& trail) {
  const QColor red(0xF4, 0x43, 0x36);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const LaserSegment& segment : laserTrailSegments(trail)) {
    // The glow: wider, fainter strokes under the line stand in for a blur of
    // sigma 8.
    for (const auto& [width, share] : {std::pair{22.0, 0.12}, {14.0, 0.25}, {6.0, 1.0}}) {
      QColor colour = red;
      // The widest stroke comes first, so the full-strength 6 px core ends on top. At opacity 0.5
      // the three strokes get alpha 0.06, 0.125 and 0.5.
      colour.setAlphaF(std::clamp(segment.opacity * share, 0.0, 1.0));
      painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.drawLine(segment.from, segment.to);
    }
  }
  painter.restore();
}

}  // namespace hc
