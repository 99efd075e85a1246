#pragma once
// The viewer's reading tools as plain values and functions: the pointer
// tools, the window presets and the colour matrix they give, the overlay's
// texts and the fading laser trail. Nothing here draws a widget.

#include <QImage>
#include <QPointF>
#include <QString>

#include <array>
#include <vector>

class QPainter;

namespace hc {

enum class PacsTool { pan, magnify, laser };
// "PacsTool.pan", "PacsTool.magnify", "PacsTool.laser".
QString pacsToolName(PacsTool tool);

// Brightness and contrast multiply; invert shows the negative.
struct WindowSettings {
  double brightness = 1.0;
  double contrast = 1.0;
  bool invert = false;

  bool operator==(const WindowSettings&) const = default;
};

// "bone" 0.8 / 2.0, "lung" 1.3 / 1.6, "soft" 1.0 / 1.4, anything else
// ("default" too) 1.0 / 1.0; every preset turns invert off.
WindowSettings applyWindowPreset(const QString& key);

// The 4 x 5 colour matrix, row by row (red, green, blue, alpha), offsets in
// 0-255 units: s = contrast x brightness, t = (1 - contrast) / 2 x 255 x
// brightness on each colour row; with invert -s and 255 - t. The initial
// values give the identity.
using ColorMatrix = std::array<double, 20>;
ColorMatrix windowColorMatrix(bool invert, double brightness, double contrast);
// `image` with every pixel put through `matrix` (each channel held to 0-255).
QImage applyColorMatrix(const QImage& image, const ColorMatrix& matrix);

// The overlay's two lines: "IMG: <index + 1> / <count>" and
// "B:<brightness x 100> C:<contrast x 100>", figures cut to whole numbers.
QString viewerOverlayText(int index, int count, double brightness, double contrast);

struct TrailPoint {
  QPointF position;
  double fade = 1.0;  // 1.0 when added, falling to 0
};

// One display frame of the trail: every point still above 0 loses 0.015;
// when any did, points at 0 or below go. True when the trail changed (the
// stage draws again). A point added at full strength is still drawn on the
// 66th frame and gone on the 67th.
bool decayLaserTrail(std::vector<TrailPoint>& trail);

// The lines of the trail: from each point to the next when both still show
// and they lie under 100 px apart (two strokes far apart stay apart); the
// opacity is the later point's fade.
struct LaserSegment {
  QPointF from;
  QPointF to;
  double opacity = 0;
};
std::vector<LaserSegment> laserTrailSegments(const std::vector<TrailPoint>& trail);

// Paints the trail: red (#F44336) round-capped lines 6 px wide in a soft glow.
class LaserTrailPainter {
 public:
  static void paint(QPainter& painter, const std::vector<TrailPoint>& trail);
};

}  // namespace hc
